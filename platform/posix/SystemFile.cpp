// The POSIX half of the file services.

#include "platform/SystemFile.h"

#include "platform/posix/Found.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform::sys {
namespace {

// Both open calls share these: no descriptor leaks into a program we might start.
constexpr int CommonFlags = O_CLOEXEC;

int Descriptor(Native file) {
  return static_cast<int>(file);
}

// What a question about path finds, a link at its last part followed.
int StatusOf(const std::string& path, bool follow_last, struct stat* status) {
  Found found;
  if (const int code = Find(path, Use::Look, follow_last, &found))
    return code;
  const int flags = found.outside && follow_last ? 0 : AT_SYMLINK_NOFOLLOW;
  return ::fstatat(found.folder, found.name.c_str(), status, flags) < 0 ? errno : 0;
}

// Where a rename or a link finds both its names, links at their last parts not followed.
int FindBoth(const std::string& from, const std::string& to, Found* old_name, Found* new_name) {
  if (const int code = Find(from, Use::Touch, false, old_name))
    return code;
  return Find(to, Use::Touch, false, new_name);
}

// Opens what the path finds. A link at its last part is never followed inside the game folder:
// it was followed already, and one there now was swapped in.
int OpenDescriptor(const std::string& path, int flags, Native* file, Use use = Use::Touch,
                   bool follow_last = false) {
  *file = NoNative;
  Found found;
  if (const int code = Find(path, use, follow_last, &found))
    return code;
  if (!found.outside)
    flags |= O_NOFOLLOW;
  int descriptor;
  do {
    descriptor = ::openat(found.folder, found.name.c_str(), flags | CommonFlags, 0666);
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
  if (const int code = OpenDescriptor(path, O_RDONLY | O_NONBLOCK, file, Use::Touch, true))
    return code;
  // Reads of a regular file wait for the disk, as they must; anything else is refused unread.
  if (IsRegular(*file) && ::fcntl(Descriptor(*file), F_SETFL, O_RDONLY) < 0) {
    const int code = errno;
    Close(*file);
    *file = NoNative;
    return code;
  }
  return 0;
}

bool IsRegular(Native file) {
  struct stat status;
  return ::fstat(Descriptor(file), &status) == 0 && S_ISREG(status.st_mode);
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
  Found old_name, new_name;
  if (const int code = FindBoth(from, to, &old_name, &new_name))
    return code;
  return ::renameat(old_name.folder, old_name.name.c_str(), new_name.folder,
                    new_name.name.c_str()) < 0
             ? errno
             : 0;
}

int Remove(const std::string& path) {
  Found found;
  if (const int code = Find(path, Use::Touch, false, &found))
    return code;
  return ::unlinkat(found.folder, found.name.c_str(), 0) < 0 ? errno : 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return StatusOf(path, true, &status) == 0 && S_ISREG(status.st_mode);
}

namespace {

// As the effective user, who does the writing; root may replace anything on a writable disk.
int MayDo(const std::string& path, int what) {
  Found found;
  if (const int code = Find(path, Use::Look, true, &found))
    return code;
  return ::faccessat(found.folder, found.name.c_str(), what, AT_EACCESS) < 0 ? errno : 0;
}

} // namespace

int Writable(const std::string& path) {
  return MayDo(path, W_OK);
}

int FolderWritable(const std::string& path) {
  return MayDo(path, W_OK | X_OK);
}

bool OwnerOf(const std::string& path, std::string* name, bool* ours) {
  struct stat status;
  if (StatusOf(path, true, &status) != 0)
    return false;
  *ours = status.st_uid == ::geteuid();
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (::getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    *name = found->pw_name;
  else
    *name = std::to_string(status.st_uid); // a user the system has no name for
  return true;
}

int ListFolders(const std::string& folder, std::vector<std::string>* names) {
  // Closed on every way out: memory may run out while the names are gathered.
  struct Closer {
    void operator()(DIR* listing) const { ::closedir(listing); }
  };
  Native opened = NoNative;
  if (const int code = OpenDescriptor(folder, O_RDONLY | O_DIRECTORY, &opened, Use::Look, true))
    return code == ENOENT || code == ENOTDIR ? 0 : code;
  NativeGuard guard{opened};
  const std::unique_ptr<DIR, Closer> listing(::fdopendir(Descriptor(opened)));
  if (!listing)
    return errno;
  guard.Release();
  errno = 0;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    struct stat status;
    if (name != "." && name != ".." && ::fstatat(::dirfd(listing.get()), name.c_str(), &status, 0) == 0 &&
        S_ISDIR(status.st_mode))
      names->push_back(name);
    errno = 0;
  }
  return errno;
}

bool IsLink(const std::string& path) {
  struct stat status;
  return StatusOf(path, false, &status) == 0 && S_ISLNK(status.st_mode);
}

bool Identity(const std::string& path, std::uint64_t* volume, std::uint64_t* index) {
  struct stat status;
  if (StatusOf(path, true, &status) != 0)
    return false;
  *volume = static_cast<std::uint64_t>(status.st_dev);
  *index = static_cast<std::uint64_t>(status.st_ino);
  return true;
}

int SyncFolder(const std::string& folder) {
  Native handle;
  if (const int code = OpenDescriptor(folder, O_RDONLY | O_DIRECTORY, &handle, Use::Touch, true))
    return code;
  int code = Sync(handle);
  // Some file systems cannot sync a folder and say so with EINVAL; their renames are then as
  // durable as they will ever be.
  if (code == EINVAL)
    code = 0;
  const int closed = Close(handle);
  return code ? code : closed;
}

int RenameNew(const std::string& from, const std::string& to) {
  Found old_name, new_name;
  if (const int code = FindBoth(from, to, &old_name, &new_name))
    return code;
  const char* const old_at = old_name.name.c_str();
  const char* const new_at = new_name.name.c_str();
  if (::renameat2(old_name.folder, old_at, new_name.folder, new_at, RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
  // A file system that cannot refuse to replace in one step: a second name and the first one
  // removed never replace anything either.
  if (::linkat(old_name.folder, old_at, new_name.folder, new_at, 0) == 0)
    return ::unlinkat(old_name.folder, old_at, 0) < 0 ? errno : 0;
  if (!IsLinkUnsupported(errno))
    return errno;
  // No second names either (FAT or exFAT in user space): the name is looked at just before the
  // rename. Only another program making it in between could be replaced, and the run's lock
  // keeps other copies of Quilmarch off the folders it does this in.
  struct stat status;
  if (::fstatat(new_name.folder, new_at, &status, AT_SYMLINK_NOFOLLOW) == 0)
    return EEXIST;
  if (errno != ENOENT)
    return errno;
  return ::renameat(old_name.folder, old_at, new_name.folder, new_at) < 0 ? errno : 0;
}

int Link(const std::string& from, const std::string& to) {
  Found old_name, new_name;
  if (const int code = FindBoth(from, to, &old_name, &new_name))
    return code;
  return ::linkat(old_name.folder, old_name.name.c_str(), new_name.folder, new_name.name.c_str(),
                  0) < 0
             ? errno
             : 0;
}

int MakeFolder(const std::string& path) {
  Found found;
  if (const int code = Find(path, Use::Touch, false, &found))
    return code;
  if (::mkdirat(found.folder, found.name.c_str(), 0777) < 0)
    return errno;
  return Remember(path);
}

int ReadLink(const std::string& path, std::string* target) {
  Found found;
  if (const int code = Find(path, Use::Look, false, &found))
    return code;
  return ReadLinkAt(found.folder, found.name, target);
}

Entry EntryAt(const std::string& path) {
  struct stat status;
  if (StatusOf(path, false, &status) != 0)
    return Entry::Nothing;
  if (S_ISLNK(status.st_mode))
    return Entry::Link;
  if (S_ISREG(status.st_mode))
    return Entry::File;
  return S_ISDIR(status.st_mode) ? Entry::Folder : Entry::Other;
}

int TakeAttributes(Native file, Native like) {
  struct stat status, now;
  if (::fstat(Descriptor(like), &status) != 0 || ::fstat(Descriptor(file), &now) != 0)
    return errno;
  // The owner stays whoever made the file: root runs on another user's folder as that user. A
  // group the user is no member of is refused (EPERM), and the user's own stays. Nothing is
  // changed that already holds: some file systems (FAT in user space, some network folders)
  // cannot change owners or modes at all.
  if (now.st_gid != status.st_gid &&
      ::fchown(Descriptor(file), static_cast<uid_t>(-1), status.st_gid) < 0 && errno != EPERM)
    return errno;
  const mode_t mode = status.st_mode & 0777;
  if ((now.st_mode & 07777) == mode)
    return 0;
  return ::fchmod(Descriptor(file), mode) < 0 ? errno : 0;
}

int ProbeReplace(const std::string& /*path*/) {
  return 0;
}

int ProbeInUse(const std::string& /*path*/) {
  return 0;
}

namespace {

// A write lock on the first byte, held by the open file description: it is the lock the Windows
// program takes under Wine (LockFileEx on that byte becomes a record lock), so that the two
// programs keep each other off one game folder; and unlike a classic record lock it does not
// go when the process closes some other descriptor of the file, and it keeps two descriptors of
// one process apart. Where the kernel has no such locks, EINVAL.
int LockFirstByte(int descriptor) {
  struct flock region {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 1;
  region.l_pid = 0;
  int result;
  do {
    result = ::fcntl(descriptor, F_OFD_SETLK, &region);
  } while (result < 0 && errno == EINTR);
  if (result == 0)
    return 0;
  // Another holder is told by either code; an EACCES from opening the file is not that.
  return errno == EACCES ? EWOULDBLOCK : errno;
}

int LockWhole(int descriptor) {
  int result;
  do {
    result = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (result < 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

} // namespace

int Lock(const std::string& path, Native* lock) {
  if (const int code = OpenDescriptor(path, O_RDWR | O_CREAT | O_NOFOLLOW, lock))
    return code;
  int code = LockFirstByte(Descriptor(*lock));
  if (code == EINVAL)
    code = LockWhole(Descriptor(*lock));
  if (code == 0)
    return 0;
  Close(*lock);
  *lock = NoNative;
  return code;
}

std::string CurrentFolder() {
  std::string path(256, '\0');
  for (;;) {
    if (::getcwd(path.data(), path.size()) != nullptr)
      return path.substr(0, path.find('\0'));
    if (errno != ERANGE)
      return {};
    path.resize(path.size() * 2);
  }
}

void Pause(int milliseconds) {
  struct timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&wait, &wait) < 0 && errno == EINTR) {
  }
}

} // namespace platform::sys
