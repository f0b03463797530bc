// window_placement: where Windows has put the program's window, for the end-to-end test, which
// sees only the X side of it. Prints, for the visible window of the form class, one line of
// twelve numbers in screen pixels:
//
//   LEFT TOP RIGHT BOTTOM  CLIENT-LEFT CLIENT-TOP CLIENT-WIDTH CLIENT-HEIGHT  AREA-LEFT AREA-TOP
//   AREA-RIGHT AREA-BOTTOM
//
// the window with its frame as Windows reports it, its client area, and the work area of the
// monitor it is on. Exits 1 when there is no such window.

#include "platform/win32/Native.h"

#include <cstdio>

int main() {
  SetProcessDPIAware();
  // The visible one: a window of a program that has just ended can linger, hidden, until the
  // Wine server has cleaned up after it.
  HWND Window = nullptr;
  do {
    Window = FindWindowExW(nullptr, Window, FormClassName, nullptr);
  } while (Window != nullptr && IsWindowVisible(Window) == FALSE);
  if (Window == nullptr) {
    std::fprintf(stderr, "window_placement: no visible window of the class %ls\n", FormClassName);
    return 1;
  }
  RECT Outer;
  RECT Client;
  GetWindowRect(Window, &Outer);
  GetClientRect(Window, &Client);
  POINT Origin{0, 0};
  ClientToScreen(Window, &Origin);
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof Monitor;
  GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &Monitor);
  const RECT& Area = Monitor.rcWork;
  std::printf("%ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld\n", Outer.left, Outer.top,
              Outer.right, Outer.bottom, Origin.x, Origin.y, Client.right - Client.left,
              Client.bottom - Client.top, Area.left, Area.top, Area.right, Area.bottom);
  return 0;
}
