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

// Why a file operation failed, as far as the player can act on it.
enum class Cause {
  Other,
  NotFound,       // ENOENT; ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
  Held,           // another program holds the file (Windows' sharing and lock violations)
  ReadOnly,       // the file is marked read-only (Windows) or the user may not write it (POSIX)
  NoRights,       // the system refuses for lack of rights: EACCES, EPERM; ERROR_ACCESS_DENIED
  ReadOnlyMedium, // EROFS; ERROR_WRITE_PROTECT
  DiskFull,       // ENOSPC, EDQUOT; ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL
  Unsupported,    // the file system cannot do it: no hard links (a copy must do), no locks
  NotAFile,       // opened for reading, it is a named pipe, a device, a socket or a folder
  LeadsOut,       // a run with root's rights met a link out of the game folder (GameFolder.h)
};

struct FileError {
  FileOp operation = FileOp::Open;
  std::string path;
  std::string target; // a rename's or a link's new name; empty for every other operation
  std::string reason; // the system's own message, e.g. "Permission denied"
  int code = 0;       // errno on POSIX, GetLastError() on Windows
  Cause cause = Cause::Other;
  // The file the cause is about, where that is not path: the target a program holds.
  std::string held;

  // The system refused for lack of rights or a read-only medium: moving the game folder or
  // running with other rights may help.
  bool AccessDenied() const { return cause == Cause::NoRights || cause == Cause::ReadOnlyMedium; }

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
  friend bool TakeAttributes(File& file, const File& like);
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

// Opens for reading. mode 0 is read only, the only mode there is. Only a regular file is
// opened: a named pipe, a device or a socket is refused (Cause::NotAFile), and never waited on.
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

// Removing, renaming and linking retry, for about a second, the failures that may pass by
// themselves (on Windows a virus scanner or an indexer holding a file just written); then the
// cause is told by looking again: another program holds the file, it is read-only, or rights
// are lacking.

// Removes a file. Removing one that does not exist succeeds when missing_ok is set.
bool DeleteFile(const std::string& path, FileError* error, bool missing_ok = false);

// Renames from over to in one atomic step: an existing file at to is replaced, and at no
// moment is neither name present.
bool RenameFile(const std::string& from, const std::string& to, FileError* error);

// Renames from to to in one step, failing rather than replacing anything that stands at to.
bool RenameNewFile(const std::string& from, const std::string& to, FileError* error);

// Gives the existing file from a second name, to: a hard link, so that the file stays reachable
// under to whatever is renamed over from. Fails when anything stands at to, and with cause
// Unsupported where the file system keeps no second names.
bool LinkFile(const std::string& from, const std::string& to, FileError* error);

// True when the existing file at path may be replaced: it is not read-only, and (Windows) no
// other program holds it open in a way that keeps it from being replaced. Otherwise fills error
// as a refused write of path, with its cause.
bool CheckReplaceable(const std::string& path, FileError* error);

// Why the program may not write the existing file, or make, rename and remove entries in the
// existing folder, at path, as far as the player can act on it.
struct NotWritable {
  // ReadOnly: marked read-only (Windows), or the player's own but without write permission
  // (POSIX); NoRights: another user's, who does not let the player write it; ReadOnlyMedium: on
  // a disk that cannot be written.
  Cause cause = Cause::ReadOnly;
  std::string owner;  // of another user's: that user's name
  std::string reason; // the system's own message
};
// Nothing when the program may write it, or nothing stands there.
std::optional<NotWritable> WhyNotWritable(const std::string& path, bool folder);

// The name of the user who owns path where the system tells (POSIX), and whether that is the
// user the program runs as; false where it cannot tell.
bool OwnerOf(const std::string& path, std::string* name, bool* ours);

// Makes renames inside folder durable (POSIX fsyncs the folder; elsewhere nothing to do).
bool SyncFolder(const std::string& folder, FileError* error);

// Gives the open file what the system knows of the open file like that a player relies on, as
// like's own handle tells it, never its path again (another file may stand there by now): its
// read, write and execute permission bits and its group, where the user belongs to that group
// (POSIX; else the file keeps the user's own), or its hidden, system, archive and
// not-content-indexed attributes (Windows). Never a set-user-ID, set-group-ID or sticky bit: a
// copy of the player's bytes must not run with another user's rights. Recorded on the handle
// when it fails.
bool TakeAttributes(File& file, const File& like);

// Creates the folder path (its parent must exist). Fails when anything stands there.
bool MakeFolder(const std::string& path, FileError* error);

// The absolute path of the working folder, in the system's own spelling.
std::string CurrentFolder();

} // namespace platform
