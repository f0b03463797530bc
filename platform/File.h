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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The kinds of operation the layer performs on the system; tests count and fail them.
enum class FileOp { Open, Create, Read, Seek, Write, Sync, Close, Rename, Delete };
inline constexpr int FileOpCount = 9;
const char* FileOpName(FileOp op); // "open", "create", "read", ...

struct FileError {
  FileOp operation = FileOp::Open;
  std::string path;
  std::string reason; // the system's own message, e.g. "Permission denied"
  int code = 0;       // errno on POSIX, GetLastError() on Windows

  // One sentence for the player: "Could not write 'a/b.txt': No space left on device".
  std::string Describe() const;
};

class File {
public:
  // Takes a native handle opened by the platform half. Prefer FileOpen / FileCreate.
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

  // Scanning interface of the marker operations. Buffered() is the read-ahead at the logical
  // position; when none is left it reads the next block. Empty at the end of the file and
  // after a failed read (then Error() says so).
  std::string_view Buffered();
  // Moves the logical position over n bytes of what Buffered() returned.
  void Advance(std::size_t n);

  bool Flush(); // hands all written bytes to the system
  bool Sync();  // Flush, then forces the file's data to the disk
  bool Close(); // Flush and close; the handle is closed afterwards even when it fails

  bool IsOpen() const;
  // The first failure met on this handle, if any.
  const std::optional<FileError>& Error() const { return error_; }

private:
  struct Buffer;
  bool Fail(FileOp op, int code);
  bool DropReadAhead();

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
inline bool FileClose(File& file) { return file.Close(); }

// Removes a file. Removing one that does not exist succeeds when missing_ok is set.
bool DeleteFile(const std::string& path, FileError* error, bool missing_ok = false);

// Renames from over to in one atomic step: an existing file at to is replaced, and at no
// moment is neither name present.
bool RenameFile(const std::string& from, const std::string& to, FileError* error);

// Makes renames inside folder durable (POSIX fsyncs the folder; elsewhere nothing to do).
bool SyncFolder(const std::string& folder, FileError* error);

} // namespace platform
