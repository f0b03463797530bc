// Showing and closing a form with the Windows API, and the window procedure that turns the
// window's messages into the form's events.

#include "platform/win32/Dpi.h"
#include "platform/win32/Native.h"
#include "platform/win32/Win32Ui.h"

#include <exception>

void TNativeFormDeleter::operator()(TNativeForm* Native) const {
  // The window procedure must not reach the half-destroyed form while the window goes.
  if (Native->Window != nullptr) {
    SetWindowLongPtrW(Native->Window.get(), GWLP_USERDATA, 0);
  }
  delete Native;
}

const NativeControl* TNativeForm::Find(HWND Child) const {
  if (Child == nullptr) {
    return nullptr;
  }
  for (const NativeControl& Control : Controls) {
    if (Control.Window == Child) {
      return &Control;
    }
  }
  return nullptr;
}

HWND TNativeForm::FirstTabStop() const {
  for (const NativeControl& Control : Controls) {
    if ((GetWindowLongW(Control.Window, GWL_STYLE) & WS_TABSTOP) != 0 &&
        IsWindowEnabled(Control.Window)) {
      return Control.Window;
    }
  }
  return nullptr;
}

TNativeForm* NativeFormOf(HWND Window) {
  const TNativeApplication* Native = Application->Native();
  if (Window == nullptr || Native == nullptr ||
      GetClassLongPtrW(Window, GCW_ATOM) != static_cast<ULONG_PTR>(Native->FormClass)) {
    return nullptr;
  }
  return reinterpret_cast<TNativeForm*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

namespace {

// The window's outer size at Dpi: the form's client area, scaled, in the frame the window has.
SIZE FormOuterSize(const TForm& Form, HWND Window, UINT Dpi) {
  return OuterSize(Scaled(Form.ClientWidth(), Dpi), Scaled(Form.ClientHeight(), Dpi),
                   static_cast<DWORD>(GetWindowLongW(Window, GWL_STYLE)),
                   static_cast<DWORD>(GetWindowLongW(Window, GWL_EXSTYLE)), Dpi);
}

// Centred on the work area of the monitor the window is on, or at its designed position.
void PlaceWindow(const TForm& Form, HWND Window, UINT Dpi) {
  const SIZE Outer = FormOuterSize(Form, Window, Dpi);
  const int Width = Outer.cx;
  const int Height = Outer.cy;
  int Left = Scaled(Form.Left, Dpi);
  int Top = Scaled(Form.Top, Dpi);
  if (Form.Position == TPosition::poScreenCenter) {
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &Monitor);
    const RECT& Area = Monitor.rcWork;
    Left = Area.left + (Area.right - Area.left - Width) / 2;
    Top = Area.top + (Area.bottom - Area.top - Height) / 2;
  }
  SetWindowPos(Window, nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND FocusTarget(const TNativeForm& Native) {
  return Native.Find(Native.LastFocus) != nullptr ? Native.LastFocus : Native.FirstTabStop();
}

int SystemColour(TColor Color) {
  switch (Color) {
  case TColor::clWindow:
    return COLOR_WINDOW;
  case TColor::clWindowText:
    return COLOR_WINDOWTEXT;
  case TColor::clBtnFace:
    break;
  }
  return COLOR_BTNFACE;
}

// Labels and the read-only note box ask their parent for their colours.
LRESULT ControlColours(const TNativeForm& Native, HWND Window, UINT Message, WPARAM WParam,
                       LPARAM LParam) {
  const NativeControl* Control = Native.Find(reinterpret_cast<HWND>(LParam));
  if (Control == nullptr) {
    return DefWindowProcW(Window, Message, WParam, LParam);
  }
  HDC Context = reinterpret_cast<HDC>(WParam);
  const TFont& Font = Control->Control->ParentFont ? Native.Form->Font : Control->Control->Font;
  SetTextColor(Context, GetSysColor(SystemColour(Font.Color)));
  SetBkColor(Context, GetSysColor(SystemColour(Control->Control->Color)));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(SystemColour(Control->Control->Color)));
}

LRESULT HandleFormMessage(TNativeForm& Native, HWND Window, UINT Message, WPARAM WParam,
                          LPARAM LParam) {
  switch (Message) {
  case WM_COMMAND:
    if (HIWORD(WParam) == BN_CLICKED && LParam != 0) {
      if (const NativeControl* Control = Native.Find(reinterpret_cast<HWND>(LParam))) {
        Control->Control->Click();
      }
    }
    // IDOK and IDCANCEL from IsDialogMessage (LParam 0) mean nothing here: the loop has
    // already given Enter and Escape the meaning they have in the form.
    return 0;
  case WM_NEXTDLGCTL: {
    // The note box asks for the next tab stop this way when Tab is pressed in it, as if the
    // window were a dialog: wParam is the window to focus, or else the direction.
    HWND Target = LOWORD(LParam) != 0
                      ? reinterpret_cast<HWND>(WParam)
                      : GetNextDlgTabItem(Window, GetFocus(), WParam != 0 ? TRUE : FALSE);
    if (Native.Find(Target) != nullptr) {
      SetFocus(Target);
    }
    return 0;
  }
  case WM_CLOSE:
    // From the frame's close button, the system menu or Alt+F4: the same as TForm::Close.
    Native.Form->Close();
    return 0;
  case WM_QUERYENDSESSION:
    // The player logs off or shuts down. A run holds the program's only thread, so a message
    // is handled only between runs, when no file is half replaced: the session may end.
    return TRUE;
  case WM_ENDSESSION:
    // Windows may end the process as soon as this returns: end it now, as "No" does, with
    // nothing to finish.
    if (WParam != FALSE) {
      ExitProcess(0);
    }
    return 0;
  case WM_ERASEBKGND: {
    RECT Client;
    GetClientRect(Window, &Client);
    FillRect(reinterpret_cast<HDC>(WParam), &Client,
             GetSysColorBrush(SystemColour(Native.Form->Color)));
    return 1;
  }
  case WM_CTLCOLORSTATIC:
  case WM_CTLCOLOREDIT:
    return ControlColours(Native, Window, Message, WParam, LParam);
  case WM_ACTIVATE:
    // A window that is no dialog keeps no focus of its own across a message box: save it on
    // the way out and give it back on the way in.
    if (LOWORD(WParam) == WA_INACTIVE) {
      if (HWND Focused = GetFocus(); Native.Find(Focused) != nullptr) {
        Native.LastFocus = Focused;
      }
    } else if (HIWORD(WParam) == 0) {
      if (HWND Target = FocusTarget(Native)) {
        SetFocus(Target);
      }
    }
    return 0;
  case WM_SETFOCUS:
    if (HWND Target = FocusTarget(Native)) {
      SetFocus(Target);
    }
    return 0;
  case WM_GETDPISCALEDSIZE: {
    // The size Windows then suggests with WM_DPICHANGED: the client area scaled for the new
    // density, in the frame the window has there.
    *reinterpret_cast<SIZE*>(LParam) = FormOuterSize(*Native.Form, Window, LOWORD(WParam));
    return TRUE;
  }
  case WM_DPICHANGED: {
    LayOutControls(Native, HIWORD(WParam));
    const RECT* Suggested = reinterpret_cast<const RECT*>(LParam);
    SetWindowPos(Window, nullptr, Suggested->left, Suggested->top,
                 Suggested->right - Suggested->left, Suggested->bottom - Suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  case WM_NCDESTROY:
    SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
    break;
  default:
    break;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

} // namespace

LRESULT CALLBACK FormWindowProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE) {
    const auto* Creation = reinterpret_cast<const CREATESTRUCTW*>(LParam);
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Creation->lpCreateParams));
  }
  auto* Native = reinterpret_cast<TNativeForm*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (Native == nullptr) {
    return DefWindowProcW(Window, Message, WParam, LParam);
  }
  // No exception may unwind through the system's frames that called us. TControl::Click
  // shows those of the click handlers; this catches whatever else escapes a message.
  try {
    return HandleFormMessage(*Native, Window, Message, WParam, LParam);
  } catch (const std::exception& E) {
    Application->ShowException(E);
    return 0;
  } catch (...) {
    // Not of the library's exception class: the runtime's handling of an unhandled one.
    std::terminate();
  }
}

void TForm::Show() {
  if (Native() == nullptr) {
    SetNative(RealizeForm(*this));
  }
  TNativeForm& Native = *this->Native();
  HWND Window = Native.Window.get();
  PlaceWindow(*this, Window, Native.Dpi);
  Native.LastFocus = nullptr;
  ShowWindow(Window, SW_SHOWNORMAL);
  SetForegroundWindow(Window);
  if (HWND First = Native.FirstTabStop()) {
    SetFocus(First);
  }
}

void TForm::Close() {
  if (!Visible()) {
    return;
  }
  ShowWindow(Native()->Window.get(), SW_HIDE);
  FormClosed(*this);
}

bool TForm::Visible() const {
  return Native() != nullptr && IsWindowVisible(Native()->Window.get()) != FALSE;
}

HWND Win32Window(const TControl& Control) {
  if (const auto* Form = dynamic_cast<const TForm*>(&Control)) {
    return Form->Native() != nullptr ? Form->Native()->Window.get() : nullptr;
  }
  const auto* Form = dynamic_cast<const TForm*>(Control.Owner());
  if (Form == nullptr || Form->Native() == nullptr) {
    return nullptr;
  }
  for (const NativeControl& Native : Form->Native()->Controls) {
    if (Native.Control == &Control) {
      return Native.Window;
    }
  }
  return nullptr;
}

UINT Win32Dpi(const TForm& Form) {
  return Form.Native() != nullptr ? Form.Native()->Dpi : USER_DEFAULT_SCREEN_DPI;
}
