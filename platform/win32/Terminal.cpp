#include "platform/Terminal.h"

#include "platform/win32/WindowsApi.h"

#include <cstdio>

namespace platform {

namespace {

bool Valid(DWORD Which) {
  const HANDLE Handle = GetStdHandle(Which);
  return Handle != nullptr && Handle != INVALID_HANDLE_VALUE &&
         GetFileType(Handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

bool ReachTerminal() {
  if (Valid(STD_OUTPUT_HANDLE) || Valid(STD_ERROR_HANDLE)) {
    return true;
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
    return false;
  }
  // The runtime set its streams up before the console was there.
  return std::freopen("CONOUT$", "w", stdout) != nullptr &&
         std::freopen("CONOUT$", "w", stderr) != nullptr;
}

} // namespace platform
