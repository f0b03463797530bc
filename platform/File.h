#pragma once

// File services: thin, buffered wrappers over the operating system's files.
//
// Every open file is a File owned through a FileHandle. Reads fill a block and writes gather
// in a block; the position callers see is the logical one, so short reads and writes from the
// marker operations cost no system call each. The system-specific half lives in posix/ or
// win32/; nothing above this header sees which.
//
// Failures never throw. Opening returns an empty handle and fills a FileError; an error met
// on an open handle (a failed read, write, seek or flush) is recorded on it, so that a caller
// can tell a failed read from the end of the file and refuse to trust what was written.

#include "platform/FileOp.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FileError {
  FileOp operation = FileOp::Open;
  std::string path;
  std::string target; // a rename's new name; empty for every other operation
  std::string reason; // the system's own message, e.g. "Permission denied"
  int code = 0;       // errno on POSIX, GetLastError() on Windows
  // The system refused for lack of rights or a read-only medium (EACCES, EPERM, EROFS;
  // ERROR_ACCESS_DENIED): moving the game folder or running with other rights may help.
  bool access_denied = false;

  bool AccessDenied() const { return access_denied; }

  // The error of a system operation that failed with the platform's code.
  static FileError Of(FileOp op, std::string path, int code, std::string target = {});

  // One sentence for the player: "Could not write 'a/b.txt': No space left on device".
  std::string Describe() const;
};

class File {
public:
  // Takes a native handle freshly opened by the system half, at position 0. Prefer FileOpen /
  // FileCreate.
  File(std::intptr_t native, std::string path);
  ~File(); // closes if still open; errors there are lost, so call Close to see them
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const std::string& Path() const { return path_; }

  // Logical position; -1 once the handle is closed.
  std::int64_t Tell() const;
  // origin 0: from the start, 1: from the logical position, 2: from the end.
  // Returns the new position, or -1 (recorded) on failure.
  std::int64_t Seek(std::int64_t offset, int origin);
  // Up to count bytes: returns the number delivered, 0 at the end of the file, -1 on failure.
  std::int64_t Read(void* buffer, std::int64_t count);
  // All count bytes, in order after what was written before: returns count, or -1 on failure.
  std::int64_t Write(const void* data, std::int64_t count);
  std::int64_t Write(std::string_view text) {
    return Write(text.data(), static_cast<std::int64_t>(text.size()));
  }

  // Scanning interface of the marker operations. Buffered(n) is the read-ahead from the
  // logical position on; when fewer than n bytes are left in it, it keeps those and reads on
  // until there are n or the file ends. Fewer than n bytes come back only at the end of the
  // file or after a failed read (then Error() says so). Valid until the next call on the
  // handle other than Advance.
  std::string_view Buffered(std::size_t at_least = 1);
  // Moves the logical position over n bytes of what Buffered() returned.
  void Advance(std::size_t n);

  bool Flush(); // hands all written bytes to the system
  bool Sync();  // Flush, then forces the file's data to the disk
  bool Close(); // Flush and close; the handle is closed afterwards even when it fails

  bool IsOpen() const;
  // The first failure met on this handle, if any. A handle that has failed stays failed: it
  // reads and writes nothing more (what is already read ahead is still delivered), so that
  // nothing is built on top of a hole.
  const std::optional<FileError>& Error() const { return error_; }

private:
  struct Buffer;
  bool Fail(FileOp op, int code);
  bool Usable() const { return IsOpen() && !error_; }
  bool PrepareToRead();
  bool PrepareToWrite();
  bool Fill(std::size_t at_least);
  bool SystemSeek(std::int64_t offset, int origin);

  std::intptr_t native_;
  std::string path_;
  std::unique_ptr<Buffer> buffer_;
  std::optional<FileError> error_;
};

using FileHandle = std::unique_ptr<File>;

// Given as the output of a marker operation: write nothing.
inline constexpr File* NoOutput = nullptr;

// True when path names an existing regular file (not a folder).
bool FileExists(const std::string& path);

// Opens for reading. mode 0 is read only, the only mode there is.
FileHandle FileOpen(const std::string& path, int mode, FileError* error);

// Creates a file for writing (reading it back through the same handle works too).
enum class CreateMode {
  Truncate,  // create anew, or empty an existing file
  Exclusive, // fail if anything, a link included, stands at the path
};
FileHandle FileCreate(const std::string& path, FileError* error,
                      CreateMode mode = CreateMode::Truncate);

// The design's names for the handle operations.
inline std::int64_t FileSeek(File& file, std::int64_t offset, int origin) {
  return file.Seek(offset, origin);
}
inline std::int64_t FileRead(File& file, void* buffer, std::int64_t count) {
  return file.Read(buffer, count);
}
inline std::int64_t FileWrite(File& file, const void* data, std::int64_t count) {
  return file.Write(data, count);
}
inline bool FileClose(File& file) {
  return file.Close();
}

// Removes a file. Removing one that does not exist succeeds when missing_ok is set.
bool DeleteFile(const std::string& path, FileError* error, bool missing_ok = false);

// Renames from over to in one atomic step: an existing file at to is replaced, and at no
// moment is neither name present.
bool RenameFile(const std::string& from, const std::string& to, FileError* error);

// True when the existing file at path may be replaced: it is not read-only. Otherwise fills
// error as a refused write of path, which is what replacing it would be.
bool CheckReplaceable(const std::string& path, FileError* error);

// Makes renames inside folder durable (POSIX fsyncs the folder; elsewhere nothing to do).
bool SyncFolder(const std::string& folder, FileError* error);

} // namespace platform
