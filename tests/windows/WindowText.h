#pragma once

// What a window says of itself, read as a test reads it: its text and its class.

#include "platform/win32/WindowsApi.h"

#include <string>

inline std::string TextOf(HWND Window) {
  char Text[2048] = {};
  GetWindowTextA(Window, Text, sizeof Text);
  return Text;
}

inline std::string ClassOf(HWND Window) {
  char Name[64] = {};
  GetClassNameA(Window, Name, sizeof Name);
  return Name;
}
