#pragma once

// What the Win32 backend of the window toolkit offers beyond platform/Ui.h: the native
// windows behind the portable controls and one step of the event loop, for tests that drive
// and inspect them.

#include "platform/Ui.h"
#include "platform/win32/WindowsApi.h"

// The window that realizes Control (for a form: its top-level window); nullptr while the form
// that holds Control has not been shown.
HWND Win32Window(const TControl& Control);

// The density in dots per inch for which the form was laid out (96: unscaled).
UINT Win32Dpi(const TForm& Form);

// Handles one message exactly as TApplication::Run does: the form's own keys, the dialog
// keys (Tab), translation and dispatch.
void Win32HandleMessage(MSG& Message);
