#pragma once

// The Windows halves of the application and of a form, shared by the files of the Win32
// backend of the window toolkit.

#include "platform/Ui.h"
#include "platform/win32/Wide.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

struct WindowDestroyer {
  void operator()(HWND Window) const { DestroyWindow(Window); }
};
using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

struct FontDeleter {
  void operator()(HFONT Font) const { DeleteObject(Font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct NativeControl {
  TControl* Control;
  HWND Window;        // a child of the form's window, destroyed with it
  FontHandle OwnFont; // empty when the control uses the form's font
};

struct TNativeForm {
  TForm* Form = nullptr;
  // Declared before the window so that they outlive it: the controls draw with them.
  FontHandle FormFont;
  std::vector<NativeControl> Controls; // in tab order; those outside the Tab chain last
  WindowHandle Window;
  UINT Dpi = USER_DEFAULT_SCREEN_DPI;
  // The control that had the focus when the window was last deactivated; it gets it back.
  HWND LastFocus = nullptr;

  const NativeControl* Find(HWND Child) const;
  HWND FirstTabStop() const;
};

// The native form whose top-level window is Window; nullptr for any other window.
TNativeForm* NativeFormOf(HWND Window);

// Creates the window of Form and its controls, hidden, laid out for the density of the
// screen the window will appear on.
std::unique_ptr<TNativeForm, TNativeFormDeleter> RealizeForm(TForm& Form);

// Positions, sizes and fonts of the window's controls for Dpi dots per inch.
void LayOutControls(TNativeForm& Native, UINT Dpi);

// The window procedure of every form.
LRESULT CALLBACK FormWindowProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

struct TNativeApplication {
  ATOM FormClass = 0;
  HINSTANCE Instance = nullptr;
  bool Running = false; // TApplication::Run's loop is running
};

// The class of the forms' windows, registered by TApplication::Initialize.
inline constexpr const wchar_t* FormClassName = L"QuilmarchForm";
// The resource number of the program's icon in the executable (the build's .rc file).
inline constexpr int ProgramIconResource = 1;

// Registers the form class and sets the process's density awareness, once.
TNativeApplication& NativeApplication();

// Tells the application that Form has closed.
void FormClosed(const TForm& Form);

// A modal message box with Text under Caption (Flags as MessageBoxW takes them), over the main
// window while it shows; returns the button that dismissed it (IDOK, IDYES, ...), with the
// keyboard back where it was.
int ShowBox(const std::string& Text, const std::string& Caption, UINT Flags);
