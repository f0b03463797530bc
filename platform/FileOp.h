#pragma once

// The kinds of operation the file layer performs on the system. A header of its own so that
// the system halves can name them without the rest of File.h (windows.h turns DeleteFile into
// a macro).

namespace platform {

// Tests count and fail these; see FileFaults.h.
enum class FileOp { Open, Create, Read, Seek, Write, Sync, Close, Rename, Delete };
inline constexpr int FileOpCount = 9;
const char* FileOpName(FileOp op); // "open", "create", "read", ...

} // namespace platform
