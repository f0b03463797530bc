#pragma once

// The kinds of operation the file layer performs on the system. A header of its own so that
// the system halves can name them without the rest of File.h (windows.h turns DeleteFile into
// a macro).

namespace platform {

// Tests count and fail these; see FileFaults.h.
enum class FileOp {
  Open,
  Create,
  Read,
  Seek,
  Write,
  Sync,
  Close,
  Rename,
  Delete,
  Link,       // a second name for a file (a hard link)
  Lock,       // keeping other copies of the program away
  Own,        // giving a file the owner, permissions or attributes of another
  MakeFolder, // creating a folder
};
inline constexpr int FileOpCount = 13;
const char* FileOpName(FileOp op); // "open", "create", "read", ... (a word of a test's name)

// How an injected fault fails: with the operation's usual error (EIO for a read, ENOSPC for a
// write, ...), or with the error of one of the cases a caller must tell apart.
enum class Fault {
  Usual,
  Unsupported, // the file system cannot do it: no hard links, no locks
  Held,        // another program holds the file (Windows' sharing and lock violations)
  Denied,      // access denied: no rights, or on Windows for a moment, as while a virus scanner
               // looks at a file just written
  Taken,       // the lock is another process's
};

} // namespace platform
