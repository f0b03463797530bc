#pragma once

// The window toolkit: the few classes of a desktop class library that the program's one window
// is written in (application, form, label, memo, button, message boxes), and no more.
//
// The window code sets plain portable properties on these objects (positions and sizes in
// pixels at 96 dots per inch, texts as 8-bit strings in the system's code page, fonts, system
// colours, tab order, click handlers). One backend per toolkit realizes them as native widgets
// when a form is first shown, scales them for the screen's density, runs the event loop and
// shows the message boxes. A backend defines the members marked "backend" below and the two
// native deleters; everything else lives in Ui.cpp and is shared. Exactly one backend is linked
// (platform/qt/ with Qt 6 Widgets, platform/win32/ with the Windows API); nothing above this
// header sees which.
//
// Properties are read when a form is realized, on its first Show; the window is fixed after
// that, so later changes are not carried to the native widgets.
//
// Win32 backends: <windows.h> defines MessageBox as a macro; #undef it after the include and
// call MessageBoxA, so that TApplication::MessageBox keeps its name on both sides.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject {
public:
  virtual ~TObject() = default;
};

// The class library's exception class. Our own code throws none; it exists so that handlers
// can name it, and it derives from std::exception so that one handler for std::exception
// also catches exhausted memory (std::bad_alloc).
class Exception : public std::exception {
public:
  explicit Exception(std::string Message) : Message(std::move(Message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;
};

// The system's colours; the backend asks the platform for their values.
enum class TColor { clBtnFace, clWindow, clWindowText };

// What stands in for a face that is not installed: a face of the same generic family at the
// same pixel height.
enum class TFontFamily { SansSerif, Serif };

struct TFont {
  std::string Name = "MS Sans Serif";
  // Character height in pixels at 96 dots per inch (the em, without internal leading).
  int Height = 11;
  TFontFamily Family = TFontFamily::SansSerif;
  TColor Color = TColor::clWindowText;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TPosition { poDesigned, poScreenCenter };

// Flags of TApplication::MessageBox, with the values of the Windows API.
enum TMessageBoxFlags : int {
  mbOk = 0x00,
  mbYesNo = 0x04,
  mbIconError = 0x10,
  mbIconQuestion = 0x20
};
// What TApplication::MessageBox returns: the button that dismissed the box.
inline constexpr int idOk = 1;
inline constexpr int idYes = 6;
inline constexpr int idNo = 7;

// Something owned by another component, which destroys it with itself.
class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner) : Owner_(AOwner) {}
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return Owner_; }
  // The components this one owns, in the order in which they were created.
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return Components_; }

  // Creates a component of class T owned by this one; T's constructor takes the owner.
  template <class T> T* CreateOwned() {
    auto Owned = std::make_unique<T>(this);
    T* Created = Owned.get();
    Components_.push_back(std::move(Owned));
    return Created;
  }
  // Destroys the owned components, last created first.
  void DestroyComponents();

private:
  TComponent* Owner_;
  std::vector<std::unique_ptr<TComponent>> Components_;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A control of a form. Left and Top are relative to the form's client area; for a form, they
// and Width and Height describe its outer rectangle, frame and title bar included.
class TControl : public TComponent {
public:
  using TComponent::TComponent;

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::string Caption;
  TColor Color = TColor::clBtnFace;
  TFont Font;
  bool ParentFont = true; // use the form's font instead of Font
  int TabOrder = -1;      // position in the Tab chain; -1: none
  bool TabStop = false;   // whether Tab stops here; otherwise only a click gives the focus
  TNotifyEvent OnClick;

  // What a backend calls when the user clicks the control: runs OnClick. An exception that
  // escapes it is shown with Application->ShowException and goes no further, so the event loop
  // goes on, as the class library's event loop does.
  void Click();
};

class TLabel : public TControl {
public:
  using TControl::TControl;

  bool AutoSize = true; // sizes itself to its Caption in its font
  bool WordWrap = false;
};

class TMemo : public TControl {
public:
  explicit TMemo(TComponent* AOwner) : TControl(AOwner) { Color = TColor::clWindow; }

  std::vector<std::string> Lines;
  bool ReadOnly = false; // refuses changes by keyboard and pasting; selecting and copying stay
  TScrollStyle ScrollBars = TScrollStyle::ssNone;
  bool WordWrap = true; // long lines wrap at the box's width
};

class TButton : public TControl {
public:
  explicit TButton(TComponent* AOwner) : TControl(AOwner) { TabStop = true; }

  bool Default = false; // Enter anywhere in the form clicks it
  bool Cancel = false;  // Escape anywhere in the form clicks it
};

struct TNativeForm;
struct TNativeFormDeleter {
  void operator()(TNativeForm* Native) const; // backend
};

class TForm : public TControl {
public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  TPosition Position = TPosition::poDesigned;

  // The form's own handler of the Escape key, whichever of its controls has the focus (no
  // button's Cancel: the form decides). A press that closed a box over the form, and the
  // repeats of a held key, do not reach it.
  TNotifyEvent OnEscape;
  // What a backend calls when the user presses Escape on the form: runs OnEscape, an escaping
  // exception shown as Click shows one.
  void Escape();

  // The client area the form was described for: Width and Height less the frame they were
  // measured with, a 4-pixel sizing border on every side and a 19-pixel title bar. Backends
  // give the form this client area, scaled, and put around it whatever frame the desktop has.
  int ClientWidth() const;
  int ClientHeight() const;

  // Realizes the form and its controls on first use, places it (centred on the desktop for
  // poScreenCenter), shows it and gives the focus to the first tab stop in tab order.
  void Show(); // backend
  // Closes the form, as the frame's close button does; closing the application's main form
  // ends TApplication::Run. Nothing happens when the form is not showing.
  void Close();         // backend
  bool Visible() const; // backend

  // The backend's half of the form; empty until the first Show.
  TNativeForm* Native() const { return Native_.get(); }
  void SetNative(std::unique_ptr<TNativeForm, TNativeFormDeleter> Native);

private:
  std::unique_ptr<TNativeForm, TNativeFormDeleter> Native_;
};

struct TNativeApplication;
struct TNativeApplicationDeleter {
  void operator()(TNativeApplication* Native) const; // backend
};

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Connects to the desktop; call once before anything else.
  void Initialize(); // backend

  // Creates a form of class TFormClass owned by the application and stores it in Reference.
  // The first form created becomes the main form. It stays hidden until Run or its Show.
  template <class TFormClass> void CreateForm(TFormClass*& Reference) {
    Reference = CreateOwned<TFormClass>();
    if (MainForm_ == nullptr) {
      MainForm_ = Reference;
    }
  }
  TForm* MainForm() const { return MainForm_; }
  // Destroys every form, the main form too, as the application does when the program ends.
  void DestroyForms();

  // Shows the main form and handles events until it has closed. The program is taken to end
  // when Run returns, and so is it after ShowException outside the event loop (as the entry
  // point does with an exception that escaped its steps): a backend may then destroy the
  // forms and its desktop connection.
  void Run(); // backend

  // The standard display of an exception: its message in a modal box, until dismissed.
  void ShowException(const std::exception& E); // backend
  // A modal box with Text under Caption; Flags as in TMessageBoxFlags. Returns idOk, or, with
  // mbYesNo, idYes or idNo.
  int MessageBox(const std::string& Text, const std::string& Caption, int Flags); // backend

  TNativeApplication* Native() const { return Native_.get(); }
  void SetNative(std::unique_ptr<TNativeApplication, TNativeApplicationDeleter> Native);

private:
  TForm* MainForm_ = nullptr;
  std::unique_ptr<TNativeApplication, TNativeApplicationDeleter> Native_;
};

// Why no window can be shown on this desktop, in one line for the terminal; empty when one can.
// Initialize would fail there. Before anything else of the toolkit.
std::string WhyNoDesktop(); // backend

// The one application object.
extern TApplication* Application;

// A plain modal message with an OK button, under the application's title.
void ShowMessage(const std::string& Msg); // backend
