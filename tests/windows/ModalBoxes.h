#pragma once

// Watches the modal message box a test provokes on its own thread: another thread waits for the
// box, reads what it shows and where it stands, and dismisses it with its OK button (or the
// button a test names: IDYES, IDNO).

#include "WindowText.h"

#include "platform/win32/WindowsApi.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// What a message box showed, read from its window.
struct SeenBox {
  bool Seen = false;
  std::string Caption;
  std::vector<std::string> Texts; // that the player can read in it
  HWND Owner = nullptr;
  HICON Icon = nullptr;
  // Where it stood, frame included, where its OK button and its icon were, and the work area
  // of its monitor, all on the screen.
  RECT Frame{};
  RECT Ok{};
  RECT IconPlace{};         // empty without an icon
  std::vector<int> Buttons; // their IDs: IDOK, IDYES, IDNO
  RECT WorkArea{};
};

// Runs Action, which is to show one modal message box on this thread, and returns what the
// box showed; Seen stays false when none came within 20 seconds. by_escape: the box is
// dismissed with the Escape key pressed on its OK button instead of with Answer.
inline SeenBox WhileBoxShows(const std::function<void()>& Action, int Answer = IDOK,
                             bool by_escape = false) {
  SeenBox Box;
  const DWORD Thread = GetCurrentThreadId();
  std::thread Watcher([&Box, Thread, Answer, by_escape] {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < Deadline) {
      HWND Found = nullptr;
      EnumThreadWindows(
          Thread,
          [](HWND Window, LPARAM Found) CALLBACK -> BOOL {
            if (IsWindowVisible(Window) && ClassOf(Window) == "#32770") {
              *reinterpret_cast<HWND*>(Found) = Window;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&Found));
      if (Found != nullptr) {
        Box.Seen = true;
        Box.Caption = TextOf(Found);
        Box.Owner = GetWindow(Found, GW_OWNER);
        GetWindowRect(Found, &Box.Frame);
        MONITORINFO Monitor{};
        Monitor.cbSize = sizeof Monitor;
        GetMonitorInfoA(MonitorFromWindow(Found, MONITOR_DEFAULTTONEAREST), &Monitor);
        Box.WorkArea = Monitor.rcWork;
        HWND Ok = nullptr;
        for (HWND Child = GetWindow(Found, GW_CHILD); Child != nullptr;
             Child = GetWindow(Child, GW_HWNDNEXT)) {
          if (ClassOf(Child) == "Button") {
            Box.Buttons.push_back(GetDlgCtrlID(Child));
            if (GetDlgCtrlID(Child) == IDOK) {
              GetWindowRect(Child, &Box.Ok);
              Ok = Child;
            }
          }
          if (ClassOf(Child) == "Edit" && IsWindowVisible(Child)) {
            // The text in a scrolling area, where the box would not fit the screen otherwise.
            std::string Text = TextOf(Child);
            for (std::size_t Return; (Return = Text.find("\r\n")) != std::string::npos;)
              Text.erase(Return, 1);
            Box.Texts.push_back(Text);
          }
          if (ClassOf(Child) != "Static") {
            continue;
          }
          if ((GetWindowLongA(Child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            Box.Icon = reinterpret_cast<HICON>(SendMessageA(Child, STM_GETICON, 0, 0));
            if (Box.Icon != nullptr)
              GetWindowRect(Child, &Box.IconPlace);
          } else if (IsWindowVisible(Child) && !TextOf(Child).empty()) {
            Box.Texts.push_back(TextOf(Child));
          }
        }
        if (by_escape && Ok != nullptr) {
          const LPARAM Down = 1 | (MapVirtualKeyA(VK_ESCAPE, MAPVK_VK_TO_VSC) << 16);
          PostMessageA(Ok, WM_KEYDOWN, VK_ESCAPE, Down);
        } else {
          PostMessageA(Found, WM_COMMAND, static_cast<WPARAM>(Answer), 0);
        }
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  Action();
  Watcher.join();
  return Box;
}
