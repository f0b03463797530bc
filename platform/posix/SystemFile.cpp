// The POSIX half of the file services.

#include "platform/SystemFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::sys {
namespace {

// Both open calls share these: no descriptor leaks into a program we might start.
constexpr int CommonFlags = O_CLOEXEC;

int Descriptor(Native file) {
  return static_cast<int>(file);
}

int OpenDescriptor(const std::string& path, int flags, Native* file) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), flags | CommonFlags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    *file = NoNative;
    return errno;
  }
  *file = descriptor;
  return 0;
}

} // namespace

int OpenForReading(const std::string& path, Native* file) {
  return OpenDescriptor(path, O_RDONLY, file);
}

int Create(const std::string& path, bool exclusive, Native* file) {
  // O_EXCL refuses any entry, a dangling link included; O_NOFOLLOW refuses a link when an
  // existing file may be emptied.
  const int flags = O_RDWR | O_CREAT | (exclusive ? O_EXCL : O_TRUNC | O_NOFOLLOW);
  return OpenDescriptor(path, flags, file);
}

int Read(Native file, void* buffer, std::size_t count, std::size_t* delivered) {
  ssize_t got;
  do {
    got = ::read(Descriptor(file), buffer, count);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    *delivered = 0;
    return errno;
  }
  *delivered = static_cast<std::size_t>(got);
  return 0;
}

int Write(Native file, const void* data, std::size_t count) {
  const char* next = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t put = ::write(Descriptor(file), next, count);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (put == 0)
      return EIO; // no progress and no reason given: never loop forever
    next += put;
    count -= static_cast<std::size_t>(put);
  }
  return 0;
}

int Seek(Native file, std::int64_t offset, int origin, std::int64_t* position) {
  static_assert(sizeof(off_t) == 8, "64-bit file positions are needed");
  // Any other origin is passed on as one the system refuses (EINVAL).
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  const off_t at = ::lseek(Descriptor(file), static_cast<off_t>(offset), whence);
  if (at < 0)
    return errno;
  *position = at;
  return 0;
}

int Sync(Native file) {
  int result;
  do {
    result = ::fsync(Descriptor(file));
  } while (result < 0 && errno == EINTR);
  return result < 0 ? errno : 0;
}

int Close(Native file) {
  // On Linux the descriptor is gone even when close reports EINTR; retrying could close a
  // descriptor that another open has just been given.
  if (::close(Descriptor(file)) < 0 && errno != EINTR)
    return errno;
  return 0;
}

int Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) < 0 ? errno : 0;
}

int Remove(const std::string& path) {
  return ::unlink(path.c_str()) < 0 ? errno : 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

int Writable(const std::string& path) {
  // As the effective user, who does the writing; root may replace anything on a writable disk.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) < 0 ? errno : 0;
}

int ListFolders(const std::string& folder, std::vector<std::string>* names) {
  // Closed on every way out: memory may run out while the names are gathered.
  struct Closer {
    void operator()(DIR* listing) const { ::closedir(listing); }
  };
  const std::unique_ptr<DIR, Closer> listing(::opendir(folder.c_str()));
  if (!listing)
    return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
  errno = 0;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    struct stat status;
    if (name != "." && name != ".." && ::stat((folder + "/" + name).c_str(), &status) == 0 &&
        S_ISDIR(status.st_mode))
      names->push_back(name);
    errno = 0;
  }
  return errno;
}

bool IsLink(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool Identity(const std::string& path, std::uint64_t* volume, std::uint64_t* index) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0)
    return false;
  *volume = static_cast<std::uint64_t>(status.st_dev);
  *index = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

int SyncFolder(const std::string& folder) {
  Native handle;
  if (const int code = OpenDescriptor(folder, O_RDONLY | O_DIRECTORY, &handle))
    return code;
  int code = Sync(handle);
  // Some file systems cannot sync a folder and say so with EINVAL; their renames are then as
  // durable as they will ever be.
  if (code == EINVAL)
    code = 0;
  const int closed = Close(handle);
  return code ? code : closed;
}

bool IsNotFound(int code) {
  return code == ENOENT;
}

bool IsAccessDenied(int code) {
  return code == EACCES || code == EPERM || code == EROFS;
}

std::string ErrorText(int code) {
  return std::system_category().message(code);
}

int FaultCode(FileOp op) {
  switch (op) {
  case FileOp::Open:
  case FileOp::Create:
  case FileOp::Rename:
  case FileOp::Delete:
    return EACCES;
  case FileOp::Write:
    return ENOSPC;
  case FileOp::Read:
  case FileOp::Seek:
  case FileOp::Sync:
  case FileOp::Close:
    break;
  }
  return EIO;
}

} // namespace platform::sys
