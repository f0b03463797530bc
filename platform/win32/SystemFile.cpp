// The Windows half of the file services, on the wide-character API: paths are the program's
// UTF-8 texts, given to the system in UTF-16, so that any folder name of the player's works.

#include "platform/SystemFile.h"

#include "platform/win32/Attributes.h"
#include "platform/win32/Wide.h"

#include <algorithm>
#include <memory>

namespace platform::sys {
namespace {

using win32::Utf8;
using win32::Wide;

HANDLE Handle(Native file) {
  return reinterpret_cast<HANDLE>(file);
}

Native FromHandle(HANDLE handle) {
  return reinterpret_cast<Native>(handle);
}

// ReadFile and WriteFile take 32-bit counts; larger requests go in pieces of this size.
constexpr std::size_t LargestTransfer = 1u << 30;

int LastError() {
  const DWORD code = GetLastError();
  // A failure that sets no code must still read as one.
  return code != ERROR_SUCCESS ? static_cast<int>(code) : ERROR_GEN_FAILURE;
}

} // namespace

bool IsRegular(Native file) {
  // A pipe or a console is no file on a disk; a folder cannot be opened this way.
  return GetFileType(Handle(file)) == FILE_TYPE_DISK;
}

int OpenForReading(const std::string& path, Native* file) {
  // Others may go on reading and writing the file while we read it, as with the class
  // library's FileOpen; we take the data from it before anything is replaced.
  HANDLE handle =
      CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *file = NoNative;
    return LastError();
  }
  *file = FromHandle(handle);
  return 0;
}

int Create(const std::string& path, bool exclusive, Native* file) {
  *file = NoNative;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link itself instead of the file it names:
  // CREATE_NEW then refuses any entry, a dangling link included, and an existing link that we
  // would otherwise empty is seen and refused below, before anything is written.
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, exclusive ? CREATE_NEW : OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return LastError();
  }
  if (!exclusive) {
    BY_HANDLE_FILE_INFORMATION information;
    int code = 0;
    if (!GetFileInformationByHandle(handle, &information)) {
      code = LastError();
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      code = ERROR_CANT_ACCESS_FILE;    // "The file cannot be accessed by the system"
    } else if (!SetEndOfFile(handle)) { // the handle stands at 0: empties the file
      code = LastError();
    }
    if (code != 0) {
      CloseHandle(handle);
      return code;
    }
  }
  *file = FromHandle(handle);
  return 0;
}

int Read(Native file, void* buffer, std::size_t count, std::size_t* delivered) {
  DWORD got = 0;
  const auto asked = static_cast<DWORD>(std::min(count, LargestTransfer));
  if (!ReadFile(Handle(file), buffer, asked, &got, nullptr)) {
    *delivered = 0;
    return LastError();
  }
  *delivered = got;
  return 0;
}

int Write(Native file, const void* data, std::size_t count) {
  const char* next = static_cast<const char*>(data);
  while (count > 0) {
    DWORD put = 0;
    const auto asked = static_cast<DWORD>(std::min(count, LargestTransfer));
    if (!WriteFile(Handle(file), next, asked, &put, nullptr)) {
      return LastError();
    }
    if (put == 0) {
      return ERROR_WRITE_FAULT; // no progress and no reason given: never loop forever
    }
    next += put;
    count -= put;
  }
  return 0;
}

int Seek(Native file, std::int64_t offset, int origin, std::int64_t* position) {
  DWORD method;
  switch (origin) {
  case 0:
    method = FILE_BEGIN;
    break;
  case 1:
    method = FILE_CURRENT;
    break;
  case 2:
    method = FILE_END;
    break;
  default:
    return ERROR_INVALID_PARAMETER;
  }
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER at;
  if (!SetFilePointerEx(Handle(file), distance, &at, method)) {
    return LastError();
  }
  *position = at.QuadPart;
  return 0;
}

int Sync(Native file) {
  return FlushFileBuffers(Handle(file)) ? 0 : LastError();
}

int Close(Native file) {
  return CloseHandle(Handle(file)) ? 0 : LastError();
}

int Rename(const std::string& from, const std::string& to) {
  // One step that replaces the target, and returns only when the change is on the disk.
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : LastError();
}

int Remove(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) ? 0 : LastError();
}

bool IsRegularFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int Writable(const std::string& path) {
  // Windows refuses to rename anything over a file marked read-only, as on a copy from a CD.
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return LastError();
  }
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? ERROR_ACCESS_DENIED : 0;
}

int FolderWritable(const std::string& /*path*/) {
  return 0;
}

bool OwnerOf(const std::string& /*path*/, std::string* /*name*/, bool* /*ours*/) {
  return false;
}

int ListFolders(const std::string& folder, std::vector<std::string>* names) {
  // Nothing there, or a file where the folder would be: no folders in it either way.
  const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const int code = LastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? 0 : code;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return 0;
  }
  WIN32_FIND_DATAW found;
  // Closed on every way out: memory may run out while the names are gathered.
  struct Closer {
    void operator()(HANDLE search) const { FindClose(search); }
  };
  HANDLE first = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) {
    return LastError();
  }
  const std::unique_ptr<void, Closer> search(first);
  do {
    const std::string name = Utf8(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != "." && name != "..") {
      names->push_back(name);
    }
  } while (FindNextFileW(search.get(), &found));
  const DWORD code = GetLastError();
  return code == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(code);
}

bool IsLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool Identity(const std::string& path, std::uint64_t* volume, std::uint64_t* index) {
  // Folders open only with FILE_FLAG_BACKUP_SEMANTICS. Opened for no access at all: asking about a
  // file others have open for writing works too.
  HANDLE handle =
      CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) {
    return false;
  }
  *volume = information.dwVolumeSerialNumber;
  *index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  return true;
}

int SyncFolder(const std::string& folder) {
  // Renames with MOVEFILE_WRITE_THROUGH are durable when they return, and creations and
  // removals need nothing more. Only a folder that is not there is an error.
  const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return LastError();
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
}

int RenameNew(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails where anything stands at to.
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH) ? 0
                                                                                   : LastError();
}

int Link(const std::string& from, const std::string& to) {
  return CreateHardLinkW(Wide(to).c_str(), Wide(from).c_str(), nullptr) ? 0 : LastError();
}

int MakeFolder(const std::string& path) {
  return CreateDirectoryW(Wide(path).c_str(), nullptr) ? 0 : LastError();
}

int ReadLink(const std::string& /*path*/, std::string* /*target*/) {
  return ERROR_NOT_SUPPORTED;
}

Entry EntryAt(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Entry::Nothing;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Entry::Link;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::Folder : Entry::File;
}

int TakeAttributes(Native file, Native like) {
  BY_HANDLE_FILE_INFORMATION information = {};
  if (!GetFileInformationByHandle(Handle(like), &information)) {
    return LastError();
  }
  const DWORD attributes = information.dwFileAttributes;
  FILE_BASIC_INFO basic = {}; // times of 0 stay as they are
  basic.FileAttributes = win32::AttributesToKeep(attributes);
  return SetFileInformationByHandle(Handle(file), FileBasicInfo, &basic, sizeof basic)
             ? 0
             : LastError();
}

namespace {

// Opens path for deletion with the sharing given, and closes it again.
int ProbeDeletion(const std::string& path, DWORD share) {
  HANDLE handle = CreateFileW(Wide(path).c_str(), DELETE, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int code = LastError();
    return IsNotFound(code) ? 0 : code;
  }
  CloseHandle(handle);
  return 0;
}

} // namespace

int ProbeReplace(const std::string& path) {
  return ProbeDeletion(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

int ProbeInUse(const std::string& path) {
  return ProbeDeletion(path, 0);
}

int Lock(const std::string& path, Native* lock) {
  *lock = NoNative;
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return LastError();
  }
  OVERLAPPED at = {};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const int code = LastError();
    CloseHandle(handle);
    return code;
  }
  *lock = FromHandle(handle);
  return 0;
}

std::string CurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) {
    return {};
  }
  std::wstring path(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, path.data());
  path.resize(length < size ? length : 0);
  return Utf8(path);
}

void Pause(int milliseconds) {
  Sleep(static_cast<DWORD>(milliseconds));
}

bool IsNotFound(int code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

bool IsAccessDenied(int code) {
  return code == ERROR_ACCESS_DENIED;
}

bool IsReadOnlyMedium(int code) {
  return code == ERROR_WRITE_PROTECT;
}

bool IsDiskFull(int code) {
  return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

bool IsHeld(int code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

bool MayPass(int code) {
  return IsHeld(code) || code == ERROR_ACCESS_DENIED;
}

bool IsLinkUnsupported(int code) {
  return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
         code == ERROR_TOO_MANY_LINKS;
}

bool IsLockTaken(int code) {
  return code == ERROR_LOCK_VIOLATION;
}

bool IsLockUnsupported(int code) {
  return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED;
}

bool IsLedOut(int /*code*/) {
  return false;
}

bool IsNotAFile(int code) {
  return code == NotAFileCode();
}

int NotAFileCode() {
  return ERROR_BAD_FILE_TYPE;
}

std::string ErrorText(int code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? Utf8(std::wstring_view(buffer, length)) : std::string();
  LocalFree(buffer);
  // The system's messages end in a period and a line end; ours go into a sentence.
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) {
    text = "Windows error " + std::to_string(code);
  }
  return text;
}

int FaultCode(FileOp op, Fault fault) {
  switch (fault) {
  case Fault::Usual:
    break;
  case Fault::Unsupported:
    return ERROR_NOT_SUPPORTED;
  case Fault::Held:
    return ERROR_SHARING_VIOLATION;
  case Fault::Denied:
    return ERROR_ACCESS_DENIED;
  case Fault::Taken:
    return ERROR_LOCK_VIOLATION;
  }
  switch (op) {
  case FileOp::Open:
  case FileOp::Create:
  case FileOp::Lock:
  case FileOp::Own:
  case FileOp::MakeFolder:
    return ERROR_ACCESS_DENIED;
  case FileOp::Rename:
  case FileOp::Delete:
  case FileOp::Link:
    // Not access denied, which may pass by itself and is tried again: one fault, one failure.
    return ERROR_IO_DEVICE;
  case FileOp::Write:
    return ERROR_DISK_FULL;
  case FileOp::Read:
    return ERROR_READ_FAULT;
  case FileOp::Seek:
    return ERROR_SEEK;
  case FileOp::Sync:
    return ERROR_WRITE_FAULT;
  case FileOp::Close:
    break;
  }
  return ERROR_IO_DEVICE;
}

} // namespace platform::sys
