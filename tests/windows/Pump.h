#pragma once

// Handling the window's messages in a test, as the event loop would, without entering it.

#include "platform/win32/Win32Ui.h"

#include <chrono>
#include <functional>

// Handles every message waiting now.
inline void Pump() {
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
    if (Message.message == WM_QUIT) {
      continue; // only Run's loop stops on it
    }
    Win32HandleMessage(Message);
  }
}

// Handles messages as they come until Done holds, at most Seconds: what the display does for a
// shown window (activating it, giving it the keyboard) comes when it comes, later on a busy
// machine. Returns whether Done held.
inline bool PumpUntil(const std::function<bool()>& Done, int Seconds = 20) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  for (;;) {
    Pump();
    if (Done())
      return true;
    if (std::chrono::steady_clock::now() >= Deadline)
      return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}
