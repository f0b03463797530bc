#pragma once

// A file held open by another program, as the game holds its files while it runs or an editor
// holds the file it shows: a handle of the test's own, with the sharing that program allows.

#include "platform/win32/Wide.h"

#include <string>

class HeldOpen {
public:
  HeldOpen(const std::string& path, DWORD access, DWORD share)
      : handle_(CreateFileW(platform::win32::Wide(path).c_str(), access, share, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() { LetGo(); }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void LetGo() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
    }
  }

private:
  HANDLE handle_;
};
