#pragma once

// What a window says of itself, read as a test reads it: its text and its class.

#include "platform/win32/WindowsApi.h"

#include <string>

inline std::string TextOf(HWND Window) {
  std::string Text(static_cast<std::size_t>(GetWindowTextLengthA(Window)) + 1, '\0');
  Text.resize(static_cast<std::size_t>(GetWindowTextA(Window, Text.data(), Text.size())));
  return Text;
}

inline std::string ClassOf(HWND Window) {
  char Name[64] = {};
  GetClassNameA(Window, Name, sizeof Name);
  return Name;
}
