#include "platform/Lock.h"

#include "platform/FileFaults.h"
#include "platform/SystemFile.h"

namespace platform {

Lock::Outcome Lock::Take(const std::string& path, std::unique_ptr<Lock>* lock, FileError* error) {
  lock->reset();
  sys::Native native = sys::NoNative;
  int code = sys::Lock(path, &native);
  // An injected fault strikes after the file was opened, as a lock that fails does.
  if (const int fault = faults::Strike(FileOp::Lock, path); fault != 0 && code == 0) {
    sys::Close(native);
    code = fault;
  }
  if (code == 0) {
    sys::NativeGuard guard{native};
    lock->reset(new Lock(native));
    guard.Release();
    return Outcome::Held;
  }
  if (sys::IsLockTaken(code))
    return Outcome::Taken;
  if (sys::IsLockUnsupported(code))
    return Outcome::Unsupported;
  if (error)
    *error = FileError::Of(FileOp::Lock, path, code);
  return Outcome::Failed;
}

Lock::~Lock() {
  sys::Close(native_);
}

} // namespace platform
