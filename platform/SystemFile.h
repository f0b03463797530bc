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

// Opens an existing file for reading only, positioned at its start.
int OpenForReading(const std::string& path, Native* file);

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

// The classes of error the shared layer must tell apart.
bool IsNotFound(int code); // ENOENT; ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
// The player lacks the rights, or the medium is read-only: moving the game folder or running
// with other rights would help. EACCES, EPERM, EROFS; ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT.
bool IsAccessDenied(int code);

// The system's own message for code, without a trailing period or line end.
std::string ErrorText(int code);

// The error code that an injected fault of kind op fails with: one that the operation can
// really meet on this platform, e.g. EIO for a read, ENOSPC for a write.
int FaultCode(FileOp op);

} // namespace platform::sys
