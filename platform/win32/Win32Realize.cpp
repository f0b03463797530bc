// Builds the native window of a form from the portable properties of the form and its
// controls: plain Windows controls, created in tab order, laid out and given fonts for the
// density of the monitor the window is on.

#include "platform/win32/Dpi.h"
#include "platform/win32/Native.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Child window identifiers start above IDOK and IDCANCEL, which IsDialogMessage sends.
constexpr int FirstControlId = 100;

using platform::win32::Wide;

// The face's name as LOGFONTW holds it, cut to its room.
void SetFace(LOGFONTW& Font, const char* Face) {
  Wide(Face).copy(Font.lfFaceName, LF_FACESIZE - 1);
}

bool FaceInstalled(const char* Face) {
  LOGFONTW Wanted{};
  Wanted.lfCharSet = DEFAULT_CHARSET;
  SetFace(Wanted, Face);
  bool Found = false;
  HDC Screen = GetDC(nullptr);
  // Windows calls it back with its own convention (CALLBACK), which on 32-bit x86 is not C++'s.
  EnumFontFamiliesExW(
      Screen, &Wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Found) CALLBACK -> int {
        *reinterpret_cast<bool*>(Found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&Found), 0);
  ReleaseDC(nullptr, Screen);
  return Found;
}

// The named face, or else the first installed face of the same family with the metrics of the
// usual Windows faces; failing those, the font mapper's choice for the family.
const char* FaceFor(const TFont& Font) {
  if (FaceInstalled(Font.Name.c_str())) {
    return Font.Name.c_str();
  }
  const auto Serif = {"Times New Roman", "Liberation Serif", "DejaVu Serif"};
  const auto Sans = {"Microsoft Sans Serif", "Arial", "Liberation Sans", "DejaVu Sans"};
  for (const char* Face : Font.Family == TFontFamily::Serif ? Serif : Sans) {
    if (FaceInstalled(Face)) {
      return Face;
    }
  }
  return Font.Name.c_str();
}

FontHandle MakeFont(const TFont& Font, UINT Dpi) {
  LOGFONTW Wanted{};
  // Negative: the character height without the internal leading, as the design gives it.
  Wanted.lfHeight = -Scaled(Font.Height, Dpi);
  Wanted.lfWeight = FW_NORMAL;
  Wanted.lfCharSet = DEFAULT_CHARSET;
  Wanted.lfOutPrecision = OUT_DEFAULT_PRECIS;
  Wanted.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  Wanted.lfQuality = DEFAULT_QUALITY;
  Wanted.lfPitchAndFamily =
      DEFAULT_PITCH | (Font.Family == TFontFamily::Serif ? FF_ROMAN : FF_SWISS);
  SetFace(Wanted, FaceFor(Font));
  return FontHandle(CreateFontIndirectW(&Wanted));
}

// The size of Text in one line of Font: its advance width and the font's line height.
SIZE TextSize(HWND Window, HFONT Font, const std::string& Text) {
  HDC Context = GetDC(Window);
  HGDIOBJ Previous = SelectObject(Context, Font);
  SIZE Size{};
  const std::wstring Shown = Wide(Text);
  GetTextExtentPoint32W(Context, Shown.data(), static_cast<int>(Shown.size()), &Size);
  TEXTMETRICW Metrics{};
  GetTextMetricsW(Context, &Metrics);
  SelectObject(Context, Previous);
  ReleaseDC(Window, Context);
  return {Size.cx, Metrics.tmHeight};
}

std::string MemoText(const TMemo& Memo) {
  std::string Text;
  for (std::size_t Line = 0; Line < Memo.Lines.size(); ++Line) {
    if (Line > 0) {
      Text += "\r\n";
    }
    Text += Memo.Lines[Line];
  }
  return Text;
}

struct ControlClass {
  const wchar_t* Name;
  DWORD Style;
  DWORD ExtendedStyle;
  std::string Text;
};

// Every control is a group of its own, so that the arrow keys move the focus nowhere: Tab
// alone goes between the tab stops.
bool DescribeControl(const TControl& Control, ControlClass& Class) {
  const DWORD Common = WS_CHILD | WS_VISIBLE | WS_GROUP | (Control.TabStop ? WS_TABSTOP : 0);
  if (const auto* Button = dynamic_cast<const TButton*>(&Control)) {
    Class = {L"BUTTON", Common | (Button->Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0,
             Button->Caption};
    return true;
  }
  if (const auto* Memo = dynamic_cast<const TMemo*>(&Control)) {
    DWORD Style = Common | ES_MULTILINE | ES_AUTOVSCROLL | ES_LEFT;
    if (Memo->ReadOnly) {
      Style |= ES_READONLY;
    }
    if (!Memo->WordWrap) {
      Style |= ES_AUTOHSCROLL;
    }
    const TScrollStyle Bars = Memo->ScrollBars;
    if (Bars == TScrollStyle::ssVertical || Bars == TScrollStyle::ssBoth) {
      Style |= WS_VSCROLL;
    }
    if (Bars == TScrollStyle::ssHorizontal || Bars == TScrollStyle::ssBoth) {
      Style |= WS_HSCROLL;
    }
    Class = {L"EDIT", Style, WS_EX_CLIENTEDGE, MemoText(*Memo)};
    return true;
  }
  if (const auto* Label = dynamic_cast<const TLabel*>(&Control)) {
    Class = {L"STATIC", Common | SS_NOPREFIX | (Label->WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP), 0,
             Label->Caption};
    return true;
  }
  return false;
}

// The form's controls in tab order, those outside the Tab chain last, in the order in which
// they were created. The Tab key follows the order of the child windows.
std::vector<TControl*> ControlsInTabOrder(const TForm& Form) {
  std::vector<TControl*> Controls;
  for (const auto& Component : Form.Components()) {
    if (auto* Control = dynamic_cast<TControl*>(Component.get())) {
      Controls.push_back(Control);
    }
  }
  std::stable_sort(Controls.begin(), Controls.end(), [](const TControl* A, const TControl* B) {
    const bool AInChain = A->TabOrder >= 0;
    const bool BInChain = B->TabOrder >= 0;
    if (AInChain != BInChain) {
      return AInChain;
    }
    return AInChain && A->TabOrder < B->TabOrder;
  });
  return Controls;
}

} // namespace

void LayOutControls(TNativeForm& Native, UINT Dpi) {
  Native.Dpi = Dpi;
  // The new fonts go to the controls before the old ones are deleted.
  FontHandle FormFont = MakeFont(Native.Form->Font, Dpi);
  for (NativeControl& Each : Native.Controls) {
    const TControl& Control = *Each.Control;
    FontHandle OwnFont = Control.ParentFont ? nullptr : MakeFont(Control.Font, Dpi);
    HFONT Font = OwnFont != nullptr ? OwnFont.get() : FormFont.get();
    SendMessageW(Each.Window, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    Each.OwnFont = std::move(OwnFont);

    int Width = Scaled(Control.Width, Dpi);
    int Height = Scaled(Control.Height, Dpi);
    if (const auto* Label = dynamic_cast<const TLabel*>(&Control); Label && Label->AutoSize) {
      const SIZE Size = TextSize(Each.Window, Font, Label->Caption);
      Width = Size.cx;
      Height = Size.cy;
    }
    SetWindowPos(Each.Window, nullptr, Scaled(Control.Left, Dpi), Scaled(Control.Top, Dpi), Width,
                 Height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Each.Window, nullptr, TRUE);
  }
  Native.FormFont = std::move(FormFont);
}

std::unique_ptr<TNativeForm, TNativeFormDeleter> RealizeForm(TForm& Form) {
  const TNativeApplication& Application = NativeApplication();
  std::unique_ptr<TNativeForm, TNativeFormDeleter> Native(new TNativeForm);
  Native->Form = &Form;

  // Made at the primary monitor's centre, so that its density is the one asked for below.
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof Monitor;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &Monitor);
  const RECT& Area = Monitor.rcWork;
  HWND Window = CreateWindowExW(
      0, FormClassName, Wide(Form.Caption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
      (Area.left + Area.right - Form.Width) / 2, (Area.top + Area.bottom - Form.Height) / 2,
      Form.Width, Form.Height, nullptr, nullptr, Application.Instance, Native.get());
  Native->Window.reset(Window);
  if (Window == nullptr) {
    return Native;
  }

  int Id = FirstControlId;
  for (TControl* Control : ControlsInTabOrder(Form)) {
    ControlClass Class;
    if (!DescribeControl(*Control, Class)) {
      continue;
    }
    HWND Child = CreateWindowExW(
        Class.ExtendedStyle, Class.Name, Wide(Class.Text).c_str(), Class.Style, 0, 0, 0, 0, Window,
        reinterpret_cast<HMENU>(INT_PTR{Id++}), Application.Instance, nullptr);
    if (Child != nullptr) {
      Native->Controls.push_back(NativeControl{Control, Child, nullptr});
    }
  }
  LayOutControls(*Native, DpiOf(Window));
  return Native;
}
