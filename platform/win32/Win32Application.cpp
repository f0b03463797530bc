// The application object with the Windows API: the form class, the event loop and the modal
// boxes.

#include "platform/win32/Dpi.h"
#include "platform/win32/Native.h"
#include "platform/win32/Win32Ui.h"

#include <commctrl.h>

void TNativeApplicationDeleter::operator()(TNativeApplication* Native) const {
  if (Native->FormClass != 0) {
    UnregisterClassW(FormClassName, Native->Instance);
  }
  delete Native;
}

namespace {

// The program's icon, resource 1 of the executable; the system's when the build links none.
HICON ProgramIcon(HINSTANCE Instance) {
  if (HICON Icon = LoadIconW(Instance, MAKEINTRESOURCEW(ProgramIconResource))) {
    return Icon;
  }
  return LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
}

// As the class library titles the application: the executable's name without its extension.
std::string Title() {
  wchar_t Path[MAX_PATH] = {};
  const DWORD Length = GetModuleFileNameW(nullptr, Path, MAX_PATH);
  std::string Name = platform::win32::Utf8(std::wstring_view(Path, Length));
  Name.erase(0, Name.find_last_of("\\/") + 1);
  if (const auto Dot = Name.find_last_of('.'); Dot != std::string::npos && Dot > 0) {
    Name.erase(Dot);
  }
  return Name;
}

// The button of the form that Enter or Escape clicks: for Enter the focused button, or else
// the default one; for Escape the cancel button. Null when there is none.
TButton* KeyTarget(const TNativeForm& Form, WPARAM Key) {
  if (Key == VK_RETURN) {
    if (const NativeControl* Focused = Form.Find(GetFocus())) {
      if (auto* Button = dynamic_cast<TButton*>(Focused->Control)) {
        return Button;
      }
    }
  }
  for (const NativeControl& Control : Form.Controls) {
    auto* Button = dynamic_cast<TButton*>(Control.Control);
    if (Button != nullptr && IsWindowEnabled(Control.Window) &&
        (Key == VK_RETURN ? Button->Default : Button->Cancel)) {
      return Button;
    }
  }
  return nullptr;
}

// Enter and Escape, as the class library's forms treat them (KeyTarget). Neither reaches
// IsDialogMessage, which would make IDOK and IDCANCEL of them, nor the note box, which in
// dialog mode would close the window on Escape.
bool HandleFormKey(const TNativeForm& Form, const MSG& Message) {
  if (Message.message != WM_KEYDOWN && Message.message != WM_CHAR) {
    return false;
  }
  if (Message.wParam != VK_RETURN && Message.wParam != VK_ESCAPE) {
    return false;
  }
  const bool Modified = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0;
  if (Message.message == WM_KEYDOWN && !Modified) {
    if (TButton* Target = KeyTarget(Form, Message.wParam)) {
      Target->Click();
    } else if (Message.wParam == VK_ESCAPE && (Message.lParam & (1 << 30)) == 0) {
      // Bit 30: the key was down before, a repeat of the press that may have closed a box.
      Form.Form->Escape();
    }
  }
  return true;
}

} // namespace

TNativeApplication& NativeApplication() {
  Application->Initialize();
  return *Application->Native();
}

void TApplication::Initialize() {
  if (Native() != nullptr) {
    return;
  }
  BecomeDpiAware();
  const INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&Controls);

  std::unique_ptr<TNativeApplication, TNativeApplicationDeleter> Created(new TNativeApplication);
  Created->Instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof Class;
  Class.lpfnWndProc = FormWindowProcedure;
  Class.hInstance = Created->Instance;
  Class.hIcon = ProgramIcon(Created->Instance);
  Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  Class.lpszClassName = FormClassName;
  Created->FormClass = RegisterClassExW(&Class);
  SetNative(std::move(Created));
}

void TApplication::Run() {
  TForm* Main = MainForm();
  if (Main == nullptr) {
    return;
  }
  TNativeApplication& Native = NativeApplication();
  Main->Show();
  if (!Main->Visible()) {
    return;
  }
  Native.Running = true;
  MSG Message;
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    Win32HandleMessage(Message);
  }
  Native.Running = false;
}

void Win32HandleMessage(MSG& Message) {
  HWND Root = Message.hwnd != nullptr ? GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
  if (const TNativeForm* Form = NativeFormOf(Root)) {
    if (HandleFormKey(*Form, Message) || IsDialogMessageW(Root, &Message)) {
      return;
    }
  }
  TranslateMessage(&Message);
  DispatchMessageW(&Message);
}

void FormClosed(const TForm& Form) {
  const TNativeApplication* Native = Application->Native();
  if (&Form == Application->MainForm() && Native != nullptr && Native->Running) {
    PostQuitMessage(0);
  }
}

void TApplication::ShowException(const std::exception& E) {
  ShowBox(E.what(), Title(), MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
  // The flags have the system's values.
  const int Answer = ShowBox(Text, Caption, static_cast<UINT>(Flags));
  return (Flags & mbYesNo) != 0 ? (Answer == IDYES ? idYes : idNo) : idOk;
}

std::string WhyNoDesktop() {
  return ""; // Windows has its desktop whenever a program runs
}

void ShowMessage(const std::string& Msg) {
  ShowBox(Msg, Title(), MB_OK);
}
