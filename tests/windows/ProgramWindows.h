#pragma once

// The windows of quilmarch.exe started by a test in a process of its own (Child.h), found and
// read from the test's process.

#include "WindowText.h"

#include <chrono>
#include <functional>
#include <string>

inline constexpr int Deadline = 60; // seconds for the program to show a window, or to end

// The first shown top-level window of the process of that class.
inline HWND WindowOf(DWORD process, const std::string& class_name) {
  struct Search {
    DWORD process;
    std::string class_name;
    HWND found = nullptr;
  } search{process, class_name};
  EnumWindows(
      [](HWND window, LPARAM data) CALLBACK -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s.process && IsWindowVisible(window) && ClassOf(window) == s.class_name) {
          s.found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The texts of a window's controls, one after the other.
inline std::string ControlTexts(HWND window) {
  std::string texts;
  EnumChildWindows(
      window,
      [](HWND control, LPARAM data) CALLBACK -> BOOL {
        *reinterpret_cast<std::string*>(data) += TextOf(control) + "\n";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// Waits until found gives a window, at most Deadline seconds.
inline HWND WaitFor(const std::function<HWND()>& found) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Deadline);
  for (;;) {
    if (HWND window = found())
      return window;
    if (std::chrono::steady_clock::now() >= deadline)
      return nullptr;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}
