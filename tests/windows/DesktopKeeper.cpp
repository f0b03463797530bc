// desktop_keeper: keeps the Wine prefix's desktop for the whole suite. Wine closes a desktop
// about a second after the last program with a window on it has gone, and the next window test
// then waits many seconds for a new one. This program has a window, never shown, and waits
// until the prefix's wineserver ends it.

#include "platform/win32/WindowsApi.h"

int main() {
  HWND Window = CreateWindowExW(0, L"STATIC", L"desktop_keeper", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (Window == nullptr) {
    return 1;
  }
  MSG Message;
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&Message);
  }
  return 0;
}
