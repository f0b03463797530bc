#include "platform/win32/Dpi.h"

namespace {

// GCC warns of casts between function types unless they go through void (*)().
template <class Function> Function Lookup(const wchar_t* Module, const char* Name) {
  HMODULE Loaded = GetModuleHandleW(Module);
  if (Loaded == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(Loaded, Name)));
}

using SetProcessDpiAwarenessContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

} // namespace

void BecomeDpiAware() {
  static const bool Done = [] {
    if (const auto SetContext = Lookup<SetProcessDpiAwarenessContextFunction>(
            L"user32.dll", "SetProcessDpiAwarenessContext")) {
      // Fails when the manifest has set the awareness, which is what it would set.
      SetContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    } else {
      SetProcessDPIAware();
    }
    return true;
  }();
  (void)Done;
}

UINT DpiOf(HWND Window) {
  static const auto GetDpi = Lookup<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
  if (GetDpi != nullptr && Window != nullptr) {
    if (const UINT Dpi = GetDpi(Window); Dpi != 0) {
      return Dpi;
    }
  }
  HDC Screen = GetDC(nullptr);
  const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  return Dpi > 0 ? static_cast<UINT>(Dpi) : USER_DEFAULT_SCREEN_DPI;
}

SIZE OuterSize(int ClientWidth, int ClientHeight, DWORD Style, DWORD ExtendedStyle, UINT Dpi) {
  static const auto AdjustForDpi =
      Lookup<AdjustWindowRectExForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT Rect{0, 0, ClientWidth, ClientHeight};
  // Without the function the system has one density for all monitors, whose frame this is.
  if (AdjustForDpi == nullptr || AdjustForDpi(&Rect, Style, FALSE, ExtendedStyle, Dpi) == FALSE) {
    Rect = RECT{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&Rect, Style, FALSE, ExtendedStyle);
  }
  return {Rect.right - Rect.left, Rect.bottom - Rect.top};
}
