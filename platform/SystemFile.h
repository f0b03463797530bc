#pragma once

// The system half of the file services: the few calls that differ between operating systems.
// posix/SystemFile.cpp and win32/SystemFile.cpp each implement all of them; File.cpp builds the
// buffered handles, the error reports and the fault seam on top, identically everywhere.
//
// Nothing outside platform/ includes this header. Every function that can fail returns 0 on
// success or the platform's own error code (errno on POSIX, GetLastError() on Windows), never
// throws, and leaves errno / the last error as it likes.

#include "platform/FileOp.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::sys {

// A native file: a descriptor on POSIX, a HANDLE on Windows, carried as an integer.
using Native = std::intptr_t;
// Names no file on either platform (-1 is also INVALID_HANDLE_VALUE).
inline constexpr Native NoNative = -1;

// Closes a native file on every way out, until it is released to its owner: should memory run
// out while the owner is made, nothing leaks (on Windows a leaked handle would also keep the file
// from being removed).
struct NativeGuard {
  Native native;
  ~NativeGuard();
  Native Release() {
    const Native held = native;
    native = NoNative;
    return held;
  }
};

// Opens an existing file for reading only, positioned at its start. Opening never waits: not
// on a named pipe without a writer, nor on a device.
int OpenForReading(const std::string& path, Native* file);

// True when the open file is a regular file, not a named pipe, a device, a socket or a folder.
bool IsRegular(Native file);

// Creates a file for reading and writing, positioned at its start. exclusive: fails when
// anything at all stands at the path. Otherwise an existing regular file is emptied. In both
// modes a symbolic link (or reparse point) at the path makes the call fail instead of being
// followed, so that nobody can redirect our writes elsewhere.
int Create(const std::string& path, bool exclusive, Native* file);

// Reads up to count bytes; *delivered is 0 only at the end of the file.
int Read(Native file, void* buffer, std::size_t count, std::size_t* delivered);

// Writes all count bytes (retrying short writes); fails rather than write fewer.
int Write(Native file, const void* data, std::size_t count);

// origin 0: from the start, 1: from the current position, 2: from the end. *position gets the
// new position from the start.
int Seek(Native file, std::int64_t offset, int origin, std::int64_t* position);

// Forces the file's data and size to the disk.
int Sync(Native file);

// Releases the native file, even when it reports a failure.
int Close(Native file);

// Renames from to to in one atomic step, replacing an existing file at to.
int Rename(const std::string& from, const std::string& to);

// Removes a file (not a folder).
int Remove(const std::string& path);

// True when path names an existing regular file (a link to one counts), not a folder.
bool IsRegularFile(const std::string& path);

// 0 when the existing file at path may be replaced by ours: it is not marked read-only (the
// Windows attribute, or no write permission for us on POSIX). The code of the refusal otherwise.
int Writable(const std::string& path);

// 0 when entries may be made, renamed and removed in the existing folder at path: write and
// search permission for us (POSIX). Windows lets the rights of a folder decide only when it is
// written, and its read-only attribute keeps nothing out: always 0.
int FolderWritable(const std::string& path);

// The name of the user who owns the entry at path (a link followed), and whether that is the
// user the program runs as. False where the system cannot tell (Windows).
bool OwnerOf(const std::string& path, std::string* name, bool* ours);

// The names of the folders inside folder, in the order the system gives them. A missing
// folder gives none and 0.
int ListFolders(const std::string& folder, std::vector<std::string>* names);

// True when path itself is a symbolic link or another reparse point.
bool IsLink(const std::string& path);

// The volume and the file's (or folder's) index on it; false when it cannot be asked.
bool Identity(const std::string& path, std::uint64_t* volume, std::uint64_t* index);

// Makes the creation, removal and renaming of entries in folder durable. Where the system
// needs nothing for that, it succeeds without doing anything.
int SyncFolder(const std::string& folder);

// Renames from to to in one step, failing when anything stands at to.
int RenameNew(const std::string& from, const std::string& to);

// Gives the existing file from the second name to (a hard link); fails when to exists.
int Link(const std::string& from, const std::string& to);

// Creates a folder; fails when anything stands at path.
int MakeFolder(const std::string& path);

// The target a symbolic link at path names, as it was written. Windows: never (its reparse
// points are left to the system).
int ReadLink(const std::string& path, std::string* target);

// What stands at path itself, a link not followed.
enum class Entry { Nothing, File, Folder, Link, Other };
Entry EntryAt(const std::string& path);

// See platform::TakeAttributes: file gets them from like, both open.
int TakeAttributes(Native file, Native like);

// Opens path for deletion, with every kind of sharing allowed, and closes it again: fails with a
// sharing violation when another program holds it open without allowing its deletion, which
// is what keeps a file from being replaced on Windows. POSIX has no share modes: always 0.
int ProbeReplace(const std::string& path);
// Opens path for deletion allowing no sharing at all, and closes it again: fails with a sharing
// violation when any other program has it open, also one that lets it be deleted, which still
// keeps Windows from renaming anything over it. POSIX: always 0.
int ProbeInUse(const std::string& path);

// Opens (creating it when missing) and locks the file at path for this process alone, without
// waiting. The lock goes with the native file, when it is closed or the process ends.
int Lock(const std::string& path, Native* lock);

// The absolute path of the working folder; empty when it cannot be told.
std::string CurrentFolder();

// Waits milliseconds.
void Pause(int milliseconds);

// The classes of error the shared layer must tell apart.
bool IsNotFound(int code); // ENOENT; ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
// The player lacks the rights: EACCES, EPERM; ERROR_ACCESS_DENIED.
bool IsAccessDenied(int code);
bool IsReadOnlyMedium(int code); // EROFS; ERROR_WRITE_PROTECT
bool IsDiskFull(int code);       // ENOSPC, EDQUOT; ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL
// Another program holds the file: ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION. Never on POSIX.
bool IsHeld(int code);
// A failure of a removal, rename or link that may pass by itself in a moment: on Windows a
// sharing or lock violation or access denied (a scanner with the file open). None on POSIX.
bool MayPass(int code);
// The file system keeps no second names for files: EPERM, EOPNOTSUPP, EMLINK;
// ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED.
bool IsLinkUnsupported(int code);
// Another process holds the lock: EWOULDBLOCK; ERROR_LOCK_VIOLATION.
bool IsLockTaken(int code);
// The file system cannot lock (some network folders): ENOLCK; ERROR_NOT_SUPPORTED,
// ERROR_INVALID_FUNCTION.
bool IsLockUnsupported(int code);

// An open for reading met what can be no file's content: ENXIO (a socket, a device without its
// driver); ERROR_BAD_FILE_TYPE.
bool IsNotAFile(int code);
// The code of what FileOpen refuses as no file: ENXIO; ERROR_BAD_FILE_TYPE.
int NotAFileCode();

// What the file services refuse when a run with root's rights would go through a link that
// leads out of the game folder (GameFolder.h): EXDEV. Never on Windows.
bool IsLedOut(int code);

// The system's own message for code, without a trailing period or line end.
std::string ErrorText(int code);

// The error code that an injected fault of kind op fails with: one that the operation can
// really meet on this platform, e.g. EIO for a read, ENOSPC for a write; or the code of the
// case fault names.
int FaultCode(FileOp op, Fault fault = Fault::Usual);

} // namespace platform::sys
