#pragma once

// What a window says of itself, read as a test reads it: its text, as the system holds it in
// UTF-16 and the program writes it in UTF-8, and its class.

#include "platform/win32/Wide.h"

#include <string>

inline std::string TextOf(HWND Window) {
  std::wstring Text(static_cast<std::size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
  Text.resize(
      static_cast<std::size_t>(GetWindowTextW(Window, Text.data(), static_cast<int>(Text.size()))));
  return platform::win32::Utf8(Text);
}

inline std::string ClassOf(HWND Window) {
  char Name[64] = {};
  GetClassNameA(Window, Name, sizeof Name);
  return Name;
}
