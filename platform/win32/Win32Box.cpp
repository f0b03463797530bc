// The modal boxes with the Windows API: the system's message box, made to stand on the screen
// whatever it has to say, and the keyboard back on the control that had it once it goes.

#include "platform/win32/Native.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

const wchar_t* const OwnProcedure = L"Quilmarch box procedure";

bool IsClass(HWND Window, const wchar_t* Name) {
  wchar_t Class[16] = {};
  GetClassNameW(Window, Class, static_cast<int>(std::size(Class)));
  return lstrcmpiW(Class, Name) == 0;
}

// The static control of the box that holds its icon, or else its text.
HWND StaticOf(HWND Box, bool Icon) {
  for (HWND Child = GetWindow(Box, GW_CHILD); Child != nullptr;
       Child = GetWindow(Child, GW_HWNDNEXT)) {
    if (IsClass(Child, L"Static") &&
        ((GetWindowLongW(Child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) == Icon) {
      return Child;
    }
  }
  return nullptr;
}

// A child's rectangle in the client area of its parent.
RECT InParent(HWND Child) {
  RECT Rect;
  GetWindowRect(Child, &Rect);
  MapWindowPoints(nullptr, GetParent(Child), reinterpret_cast<POINT*>(&Rect), 2);
  return Rect;
}

int Width(const RECT& Rect) {
  return Rect.right - Rect.left;
}
int Height(const RECT& Rect) {
  return Rect.bottom - Rect.top;
}

// The system lays a message box out for its text alone: as narrow as its template, as high as
// the text then is, a word wider than the screen kept whole. Where the box would reach past the
// work area, this widens it to the work area and puts the text in a read-only edit control in
// place of the static one, which wraps long words and scrolls what the screen cannot hold. The
// icon, the buttons and the margins stay as the system made them.
void FitTheScreen(HWND Box) {
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof Monitor;
  GetMonitorInfoW(MonitorFromWindow(Box, MONITOR_DEFAULTTONEAREST), &Monitor);
  const RECT& Work = Monitor.rcWork;
  RECT Outer;
  GetWindowRect(Box, &Outer);
  HWND Static = StaticOf(Box, false);
  HWND Ok = GetDlgItem(Box, IDOK);
  if (Static == nullptr || Ok == nullptr ||
      (Width(Outer) <= Width(Work) && Height(Outer) <= Height(Work))) {
    return;
  }
  RECT Client;
  GetClientRect(Box, &Client);
  const int FrameWidth = Width(Outer) - Width(Client);
  const int FrameHeight = Height(Outer) - Height(Client);
  const RECT Text = InParent(Static);
  const RECT Button = InParent(Ok);
  const int RightMargin = Client.right - Text.right;
  const int BelowText = Client.bottom - Text.bottom; // the gap, the buttons and the margin
  // The system centres the button row on the window's outer width, a border off the client's.
  const bool Centred = std::abs(Button.left - (Client.right - Button.right)) <= FrameWidth + 1;

  const int ClientWidth = Width(Work) - FrameWidth;
  const int TextWidth = ClientWidth - Text.left - RightMargin;
  const int Room = Height(Work) - FrameHeight - Text.top - BelowText;
  std::wstring Shown(static_cast<std::size_t>(GetWindowTextLengthW(Static)) + 1, L'\0');
  Shown.resize(static_cast<std::size_t>(
      GetWindowTextW(Static, Shown.data(), static_cast<int>(Shown.size()))));
  const HFONT Font = reinterpret_cast<HFONT>(SendMessageW(Static, WM_GETFONT, 0, 0));

  // As high as the lines of the text at that width, or the room, with a scroll bar then.
  const DWORD Style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY;
  HWND Area = CreateWindowExW(0, L"EDIT", L"", Style, Text.left, Text.top, TextWidth, Room, Box,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  if (Area == nullptr) {
    return;
  }
  SendMessageW(Area, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  // The edit control wants CR LF between lines, the box's text has LF.
  std::wstring Lines;
  for (const wchar_t Each : Shown) {
    if (Each == L'\n' && (Lines.empty() || Lines.back() != L'\r')) {
      Lines += L'\r';
    }
    Lines += Each;
  }
  SetWindowTextW(Area, Lines.c_str());
  HDC Context = GetDC(Area);
  const HGDIOBJ Previous = SelectObject(Context, Font);
  TEXTMETRICW Metrics{};
  GetTextMetricsW(Context, &Metrics);
  SelectObject(Context, Previous);
  ReleaseDC(Area, Context);
  const int Needed = static_cast<int>(SendMessageW(Area, EM_GETLINECOUNT, 0, 0)) * Metrics.tmHeight;
  int AreaHeight = std::min(Needed, Room);
  if (Needed > Room) {
    // The scroll bar narrows the lines; the area keeps the whole room.
    SetWindowLongW(Area, GWL_STYLE, static_cast<LONG>(Style | WS_VSCROLL));
    SetWindowPos(Area, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    AreaHeight = Room;
  }
  SetWindowPos(Area, Static, Text.left, Text.top, TextWidth, AreaHeight, SWP_NOACTIVATE);
  ShowWindow(Static, SW_HIDE);

  const int ClientHeight = Text.top + AreaHeight + BelowText;
  const int ButtonTop = Button.top + (Text.top + AreaHeight - Text.bottom);
  const int ButtonLeft =
      Centred ? (ClientWidth - Width(Button)) / 2 : ClientWidth - (Client.right - Button.left);
  SetWindowPos(Ok, nullptr, ButtonLeft, ButtonTop, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The system centred the icon beside the text as it was: it goes to the top of the text.
  if (HWND Icon = StaticOf(Box, true)) {
    const RECT Place = InParent(Icon);
    SetWindowPos(Icon, nullptr, Place.left, std::min<int>(Place.top, Text.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Centred on the work area, as the system centres a message box.
  const int OuterWidth = ClientWidth + FrameWidth;
  const int OuterHeight = ClientHeight + FrameHeight;
  SetWindowPos(Box, nullptr, Work.left + (Width(Work) - OuterWidth) / 2,
               Work.top + (Height(Work) - OuterHeight) / 2, OuterWidth, OuterHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The message box's window procedure, in front of the system's: fits the box to the screen
// once the system has laid it out.
LRESULT CALLBACK BoxProcedure(HWND Box, UINT Message, WPARAM WParam, LPARAM LParam) {
  const auto System = reinterpret_cast<WNDPROC>(GetPropW(Box, OwnProcedure));
  if (System == nullptr) {
    return DefDlgProcW(Box, Message, WParam, LParam);
  }
  if (Message == WM_NCDESTROY) {
    SetWindowLongPtrW(Box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(System));
    RemovePropW(Box, OwnProcedure);
  }
  const LRESULT Result = CallWindowProcW(System, Box, Message, WParam, LParam);
  if (Message == WM_INITDIALOG) {
    FitTheScreen(Box);
  }
  return Result;
}

// Sees the message box's window made, on this thread only, and puts BoxProcedure in front of
// its own.
LRESULT CALLBACK WatchForTheBox(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HCBT_CREATEWND) {
    HWND Created = reinterpret_cast<HWND>(WParam);
    if (IsClass(Created, L"#32770") && GetPropW(Created, OwnProcedure) == nullptr) {
      SetPropW(Created, OwnProcedure,
               reinterpret_cast<HANDLE>(GetWindowLongPtrW(Created, GWLP_WNDPROC)));
      SetWindowLongPtrW(Created, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BoxProcedure));
    }
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

HWND OwnerWindow() {
  const TForm* Main = Application->MainForm();
  return Main != nullptr && Main->Visible() ? Main->Native()->Window.get() : nullptr;
}

} // namespace

int ShowBox(const std::string& Text, const std::string& Caption, UINT Flags) {
  // The window waits as it did before the box: with the keyboard on the control that had it.
  // Windows gives the activated owner the focus itself, not its control.
  HWND Focused = GetFocus();
  HHOOK Watch = SetWindowsHookExW(WH_CBT, WatchForTheBox, nullptr, GetCurrentThreadId());
  const int Answer = MessageBoxW(OwnerWindow(), platform::win32::Wide(Text).c_str(),
                                 platform::win32::Wide(Caption).c_str(), Flags);
  if (Watch != nullptr) {
    UnhookWindowsHookEx(Watch);
  }
  if (Focused != nullptr && IsWindow(Focused)) {
    SetFocus(Focused);
  }
  return Answer;
}
