// The POSIX error classes of the file services, for every half that fails with errno's codes:
// the system's own (SystemFile.cpp) and the file system in memory (memory/SystemFile.cpp).

#include "platform/SystemFile.h"

#include <cerrno>
#include <system_error>

namespace platform::sys {

bool IsNotFound(int code) {
  return code == ENOENT;
}

bool IsAccessDenied(int code) {
  return code == EACCES || code == EPERM;
}

bool IsReadOnlyMedium(int code) {
  return code == EROFS;
}

bool IsDiskFull(int code) {
  return code == ENOSPC || code == EDQUOT;
}

bool IsHeld(int /*code*/) {
  return false;
}

bool MayPass(int /*code*/) {
  return false;
}

bool IsLinkUnsupported(int code) {
  return code == EPERM || code == EOPNOTSUPP || code == EMLINK;
}

bool IsLockTaken(int code) {
  return code == EWOULDBLOCK;
}

bool IsLockUnsupported(int code) {
  return code == ENOLCK;
}

bool IsLedOut(int code) {
  return code == EXDEV;
}

bool IsNotAFile(int code) {
  return code == NotAFileCode();
}

int NotAFileCode() {
  return ENXIO;
}

std::string ErrorText(int code) {
  return std::system_category().message(code);
}

int FaultCode(FileOp op, Fault fault) {
  switch (fault) {
  case Fault::Usual:
    break;
  case Fault::Unsupported:
    return op == FileOp::Lock ? ENOLCK : EOPNOTSUPP;
  case Fault::Held: // nothing holds files on POSIX: the nearest is a busy file
    return EBUSY;
  case Fault::Taken:
    return EWOULDBLOCK;
  case Fault::Denied:
    return EACCES;
  }
  switch (op) {
  case FileOp::Open:
  case FileOp::Create:
  case FileOp::Rename:
  case FileOp::Delete:
  case FileOp::Link:
  case FileOp::Lock:
  case FileOp::MakeFolder:
    return EACCES;
  case FileOp::Own:
    return EPERM;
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
