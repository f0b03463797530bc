#pragma once

// Screen density. The program is per-monitor aware: it lays its window out for the density of
// the monitor it is on and again when it moves to another. The functions for that came with
// Windows 10; they are looked up at run time so that the program still starts on older
// systems, which then get one system-wide density.

#include "platform/win32/WindowsApi.h"

// Declares the process per-monitor aware (its manifest normally has done so already).
void BecomeDpiAware();

// The density of the monitor that Window is on.
UINT DpiOf(HWND Window);

// The outer size of a window with Style and ExtendedStyle, and no menu, whose client area is
// ClientWidth by ClientHeight at Dpi: the frame it really has on this system at that density
// (caption height and border widths are the user's settings).
SIZE OuterSize(int ClientWidth, int ClientHeight, DWORD Style, DWORD ExtendedStyle, UINT Dpi);

// A length at 96 dots per inch, at Dpi.
inline int Scaled(int Length, UINT Dpi) {
  return MulDiv(Length, static_cast<int>(Dpi), USER_DEFAULT_SCREEN_DPI);
}
