// The Win32 backend of the window toolkit, driven through its own event loop: focus, the Tab
// chain, Enter and Escape, the read-only note, placement, closing and exceptions.

#include "ModalBoxes.h"
#include "Pump.h"
#include "WindowText.h"

#include "platform/Ui.h"
#include "platform/win32/Win32Ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A form laid out like the program's window, owned by the application as its main form.
class TTestForm : public TForm {
public:
  explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {
    Caption = "Test form";
    Width = 554;
    Height = 463;
    Position = TPosition::poScreenCenter;
    Memo = CreateOwned<TMemo>();
    Yes = CreateOwned<TButton>();
    No = CreateOwned<TButton>();
    Heading = CreateOwned<TLabel>();
    Memo->Left = 8, Memo->Top = 48, Memo->Width = 529, Memo->Height = 297;
    Memo->Lines = {"first line", "", "third line"};
    Memo->ReadOnly = true;
    Memo->TabStop = false;
    Memo->TabOrder = 0;
    Yes->Left = 184, Yes->Top = 400, Yes->Width = 75, Yes->Height = 25;
    Yes->Caption = "Yes";
    Yes->TabOrder = 1;
    No->Left = 272, No->Top = 400, No->Width = 75, No->Height = 25;
    No->Caption = "No";
    No->TabOrder = 2;
    Heading->Left = 8, Heading->Top = 8;
    Heading->Caption = "Read this note:";
    Heading->ParentFont = false;
    Heading->Font = TFont{"Times New Roman", 27, TFontFamily::Serif, TColor::clWindowText};
  }

  TMemo* Memo;
  TButton* Yes;
  TButton* No;
  TLabel* Heading;
};

TTestForm* Form = nullptr;

// A key press as the keyboard delivers it: to the window with the focus, through the queue.
void Press(UINT Key) {
  HWND Focus = GetFocus();
  const LPARAM Down = 1 | (MapVirtualKeyA(Key, MAPVK_VK_TO_VSC) << 16);
  PostMessageA(Focus, WM_KEYDOWN, Key, Down);
  if (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_TAB) {
    PostMessageA(Focus, WM_CHAR, Key, Down);
  }
  PostMessageA(Focus, WM_KEYUP, Key, Down | (1u << 30) | (1u << 31));
  Pump();
}

class Win32Ui : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Application->Initialize();
    if (Form == nullptr) {
      Application->CreateForm(Form);
    }
  }

  void SetUp() override {
    ASSERT_EQ(Application->MainForm(), Form);
    Form->Yes->OnClick = [this](TObject*) { ++YesClicks; };
    Form->No->OnClick = [this](TObject*) { ++NoClicks; };
    Form->OnEscape = nullptr;
    Form->Show();
    Pump();
    ASSERT_TRUE(Form->Visible());
    // Every test starts from a window that has the keyboard, once the display has given it.
    ASSERT_TRUE(PumpUntil([] { return GetFocus() != nullptr; }))
        << "the shown window never got the keyboard";
  }

  // The window stays shown for the next test, which shows it again: under Wine a window shown
  // anew after it was hidden does not always get the keyboard back from the display.
  void TearDown() override { Pump(); }

  static HWND Window(const TControl& Control) { return Win32Window(Control); }

  int YesClicks = 0;
  int NoClicks = 0;
};

TEST_F(Win32Ui, YesHasTheFocusWhenShown) {
  EXPECT_EQ(GetFocus(), Window(*Form->Yes));
}

TEST_F(Win32Ui, TabGoesBetweenYesAndNoOnly) {
  const std::vector<HWND> Expected = {Window(*Form->No), Window(*Form->Yes), Window(*Form->No),
                                      Window(*Form->Yes)};
  for (HWND Next : Expected) {
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Next);
  }
  // From the note, which only a click focuses, Tab goes on to the buttons as well.
  SetFocus(Window(*Form->Memo));
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), Window(*Form->Yes));
  EXPECT_EQ(YesClicks + NoClicks, 0);
}

TEST_F(Win32Ui, ArrowKeysDoNotMoveTheFocus) {
  for (UINT Key : {VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP}) {
    Press(Key);
    EXPECT_EQ(GetFocus(), Window(*Form->Yes)) << "key " << Key;
  }
}

TEST_F(Win32Ui, EnterAndEscapeWithNoButtonFocusedDoNothing) {
  SetFocus(Window(*Form->Memo));
  for (UINT Key : {VK_RETURN, VK_ESCAPE}) {
    Press(Key);
    EXPECT_TRUE(Form->Visible()) << "key " << Key;
    EXPECT_EQ(GetFocus(), Window(*Form->Memo)) << "key " << Key;
  }
  EXPECT_EQ(YesClicks + NoClicks, 0);
  EXPECT_EQ(TextOf(Window(*Form->Memo)), "first line\r\n\r\nthird line");
}

TEST_F(Win32Ui, KeysOnAFocusedButton) {
  struct Case {
    UINT Key;
    bool FocusNo;
    int Yes, No;
  };
  // Enter and Space click the focused button, as in the class library's forms; Escape
  // clicks nothing, since no button is the cancel button.
  for (const Case& Each :
       {Case{VK_RETURN, false, 1, 0}, Case{VK_RETURN, true, 0, 1}, Case{VK_SPACE, false, 1, 0},
        Case{VK_ESCAPE, false, 0, 0}, Case{VK_ESCAPE, true, 0, 0}}) {
    YesClicks = NoClicks = 0;
    SetFocus(Window(Each.FocusNo ? *Form->No : *Form->Yes));
    Press(Each.Key);
    EXPECT_EQ(YesClicks, Each.Yes) << "key " << Each.Key;
    EXPECT_EQ(NoClicks, Each.No) << "key " << Each.Key;
    EXPECT_TRUE(Form->Visible());
  }
}

// The press of a key that is already down: a repeat of a held key.
void Repeat(UINT Key) {
  const LPARAM Down = 1 | (MapVirtualKeyA(Key, MAPVK_VK_TO_VSC) << 16) | (1u << 30);
  PostMessageA(GetFocus(), WM_KEYDOWN, Key, Down);
  PostMessageA(GetFocus(), WM_KEYUP, Key, Down | (1u << 31));
  Pump();
}

TEST_F(Win32Ui, EscapeRunsTheFormsHandlerOncePerPressWhereverTheFocusIs) {
  int Escapes = 0;
  Form->OnEscape = [&Escapes](TObject*) { ++Escapes; };
  for (const TControl* Focused : {static_cast<TControl*>(Form->Yes),
                                  static_cast<TControl*>(Form->No),
                                  static_cast<TControl*>(Form->Memo)}) {
    SetFocus(Window(*Focused));
    const int Before = Escapes;
    Press(VK_ESCAPE);
    EXPECT_EQ(Escapes, Before + 1) << Focused->Caption;
    Repeat(VK_ESCAPE);
    EXPECT_EQ(Escapes, Before + 1) << "a held key repeating, on " << Focused->Caption;
  }
  EXPECT_EQ(YesClicks + NoClicks, 0);
}

TEST_F(Win32Ui, EscapeThatClosedABoxDoesNotReachTheForm) {
  int Escapes = 0;
  Form->OnEscape = [&Escapes](TObject*) { ++Escapes; };
  const SeenBox Seen = WhileBoxShows(
      [] { Application->MessageBox("File 'gl_str.txt' not found", "Error", mbIconError); },
      IDOK, /*by_escape=*/true);
  ASSERT_TRUE(Seen.Seen);
  Pump();
  // The key is still down when the box has gone: it repeats into the window.
  Repeat(VK_ESCAPE);
  EXPECT_EQ(Escapes, 0);
  EXPECT_TRUE(Form->Visible());
  Press(VK_ESCAPE);
  EXPECT_EQ(Escapes, 1);
}

TEST_F(Win32Ui, NoteIsReadOnlyWithoutScrollBarsAndNoTabStop) {
  HWND Memo = Window(*Form->Memo);
  const LONG Style = GetWindowLongA(Memo, GWL_STYLE);
  EXPECT_EQ(ClassOf(Memo), "Edit");
  EXPECT_NE(Style & ES_MULTILINE, 0);
  EXPECT_NE(Style & ES_READONLY, 0);
  EXPECT_EQ(Style & (WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL), 0) << "wraps";
  EXPECT_EQ(SendMessageA(Memo, EM_GETLINECOUNT, 0, 0), 3);

  SetFocus(Memo);
  SendMessageA(Memo, EM_SETSEL, 0, -1);
  Press('X');
  PostMessageA(Memo, WM_CHAR, 'x', 1);
  PostMessageA(Memo, WM_CLEAR, 0, 0);
  PostMessageA(Memo, WM_CUT, 0, 0);
  PostMessageA(Memo, WM_PASTE, 0, 0);
  Pump();
  EXPECT_EQ(TextOf(Memo), "first line\r\n\r\nthird line");
}

// The client area is the design's 546 by 436, scaled, whatever frame the system draws around
// it (tests/windows/CMakeLists.txt runs this also with a thick frame), and the whole window is
// centred on the work area.
TEST_F(Win32Ui, WindowIsCentredOnTheDesktopWithTheDesignedClientArea) {
  HWND Main = Window(*Form);
  const UINT Dpi = Win32Dpi(*Form);
  RECT Client;
  GetClientRect(Main, &Client);
  EXPECT_EQ(Client.right - Client.left, MulDiv(546, Dpi, 96));
  EXPECT_EQ(Client.bottom - Client.top, MulDiv(436, Dpi, 96));
  RECT Outer;
  GetWindowRect(Main, &Outer);
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof Monitor;
  GetMonitorInfoA(MonitorFromWindow(Main, MONITOR_DEFAULTTOPRIMARY), &Monitor);
  const RECT& Area = Monitor.rcWork;
  EXPECT_NEAR(Outer.left - Area.left, Area.right - Outer.right, 1);
  EXPECT_NEAR(Outer.top - Area.top, Area.bottom - Outer.bottom, 1);
}

// What a per-monitor aware window answers Windows, which asks for its size at another density
// before it suggests a rectangle there.
SIZE ScaledSize(UINT Dpi) {
  SIZE Size{};
  EXPECT_TRUE(
      SendMessageA(Win32Window(*Form), WM_GETDPISCALEDSIZE, Dpi, reinterpret_cast<LPARAM>(&Size)));
  return Size;
}

TEST_F(Win32Ui, AtAnotherDensityItAsksForItsClientAreaScaledInItsFrame) {
  const UINT Screen = Win32Dpi(*Form);
  RECT Outer;
  GetWindowRect(Window(*Form), &Outer);
  const SIZE Here = ScaledSize(Screen);
  EXPECT_EQ(Here.cx, Outer.right - Outer.left);
  EXPECT_EQ(Here.cy, Outer.bottom - Outer.top);
  const UINT Other = Screen * 2;
  const SIZE There = ScaledSize(Other);
  EXPECT_GE(There.cx - Here.cx, MulDiv(546, Other, 96) - MulDiv(546, Screen, 96));
  EXPECT_GE(There.cy - Here.cy, MulDiv(436, Other, 96) - MulDiv(436, Screen, 96));
}

// In the AtHighDensity runs (tests/windows/CMakeLists.txt) the screen has another density.
TEST_F(Win32Ui, LaidOutForTheScreensDensity) {
  const char* Expected = std::getenv("QUILMARCH_EXPECTED_DPI");
  EXPECT_EQ(Win32Dpi(*Form), Expected != nullptr ? std::strtoul(Expected, nullptr, 10) : 96u);
}

// Positions and font heights of the test form's controls, scaled from the design for Dpi.
void ExpectLaidOutFor(UINT Dpi) {
  struct Case {
    const TControl* Control;
    int Height; // of the font
  };
  for (const Case& Each : {Case{Form->Memo, 11}, Case{Form->Yes, 11}, Case{Form->Heading, 27}}) {
    HWND Control = Win32Window(*Each.Control);
    RECT Box;
    GetWindowRect(Control, &Box);
    MapWindowPoints(nullptr, Win32Window(*Form), reinterpret_cast<POINT*>(&Box), 2);
    EXPECT_EQ(Box.left, MulDiv(Each.Control->Left, Dpi, 96)) << TextOf(Control);
    EXPECT_EQ(Box.top, MulDiv(Each.Control->Top, Dpi, 96)) << TextOf(Control);
    LOGFONTA Font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Control, WM_GETFONT, 0, 0)), sizeof Font,
               &Font);
    EXPECT_EQ(Font.lfHeight, -MulDiv(Each.Height, Dpi, 96)) << TextOf(Control);
  }
  // The heading sizes itself to its text.
  RECT Heading;
  GetWindowRect(Win32Window(*Form->Heading), &Heading);
  EXPECT_GT(Heading.right - Heading.left, MulDiv(27 * 5, Dpi, 96));
  EXPECT_GE(Heading.bottom - Heading.top, MulDiv(27, Dpi, 96));
}

TEST_F(Win32Ui, ControlsAndFontsFollowTheDesignAtTheScreensDensity) {
  ExpectLaidOutFor(Win32Dpi(*Form));
}

// What Windows tells a per-monitor aware window that was moved to a monitor of another
// density: the new density and the rectangle it suggests there.
void MoveToDensity(UINT Dpi) {
  const SIZE Size = ScaledSize(Dpi);
  RECT Suggested{100, 80, 100 + Size.cx, 80 + Size.cy};
  SendMessageA(Win32Window(*Form), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi),
               reinterpret_cast<LPARAM>(&Suggested));
  RECT Outer;
  GetWindowRect(Win32Window(*Form), &Outer);
  EXPECT_TRUE(EqualRect(&Outer, &Suggested)) << "not where Windows suggested";
  EXPECT_EQ(Win32Dpi(*Form), Dpi);
}

TEST_F(Win32Ui, OnAMonitorOfAnotherDensityTheWindowIsLaidOutAgain) {
  const UINT Screen = Win32Dpi(*Form);
  const UINT Other = Screen * 5 / 4; // the window must still fit on the screen
  MoveToDensity(Other);
  ExpectLaidOutFor(Other);
  MoveToDensity(Screen);
  ExpectLaidOutFor(Screen);
}

TEST_F(Win32Ui, ClosingFromTheFrameClosesTheWindowAndEndsRun) {
  // Run shows the main form again and runs until it closes; the frame's close comes first.
  bool TimedOut = false;
  static bool* TimedOutFlag = &TimedOut;
  const UINT_PTR Watchdog = SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK {
    *TimedOutFlag = true;
    PostQuitMessage(1);
  });
  PostMessageA(Window(*Form), WM_CLOSE, 0, 0);
  Application->Run();
  KillTimer(nullptr, Watchdog);
  EXPECT_FALSE(TimedOut) << "Run did not end";
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(YesClicks + NoClicks, 0);
}

TEST_F(Win32Ui, ExceptionFromAClickIsShownAndTheWindowStays) {
  Form->Yes->OnClick = [](TObject*) { throw Exception("Out of luck"); };
  const SeenBox Box = WhileBoxShows([] {
    PostMessageA(Win32Window(*Form->Yes), BM_CLICK, 0, 0);
    Pump();
  });
  ASSERT_TRUE(Box.Seen);
  EXPECT_EQ(Box.Texts, std::vector<std::string>{"Out of luck"});
  EXPECT_EQ(Box.Owner, Window(*Form));
  EXPECT_EQ(Box.Icon, LoadIconA(nullptr, IDI_HAND));
  EXPECT_TRUE(Form->Visible());
  Pump();
  EXPECT_EQ(GetFocus(), Window(*Form->Yes)) << "the focus comes back where it was";
}

TEST_F(Win32Ui, AfterEveryBoxTheFocusIsWhereItWas) {
  // "No" has it, and a run shows two boxes in a row, as for a missing gl_str.txt.
  SetFocus(Window(*Form->No));
  Pump();
  ASSERT_EQ(GetFocus(), Window(*Form->No));
  for (int Box = 0; Box < 2; ++Box) {
    const SeenBox Seen = WhileBoxShows([Box] {
      if (Box == 0)
        ShowMessage("File 'gl_str.txt' not found");
      else
        Application->MessageBox("File 'gl_str.txt' not found", "Error", mbIconError);
    });
    ASSERT_TRUE(Seen.Seen);
    Pump();
    EXPECT_EQ(GetFocus(), Window(*Form->No)) << "after box " << Box + 1;
  }
}

TEST_F(Win32Ui, MessageBoxesAreModalOverTheMainWindow) {
  const SeenBox Error = WhileBoxShows(
      [] { Application->MessageBox("File 'gl_str.txt' not found", "Error", mbIconError); });
  ASSERT_TRUE(Error.Seen);
  EXPECT_EQ(Error.Caption, "Error");
  EXPECT_EQ(Error.Texts, std::vector<std::string>{"File 'gl_str.txt' not found"});
  EXPECT_EQ(Error.Owner, Window(*Form));
  EXPECT_EQ(Error.Icon, LoadIconA(nullptr, IDI_HAND));

  const SeenBox Plain = WhileBoxShows([] { ShowMessage("File 'gl_str.txt' not found"); });
  ASSERT_TRUE(Plain.Seen);
  EXPECT_EQ(Plain.Caption, "win32_ui_tests"); // the program's name
  EXPECT_EQ(Plain.Texts, std::vector<std::string>{"File 'gl_str.txt' not found"});
  EXPECT_EQ(Plain.Owner, Window(*Form));
  EXPECT_EQ(Plain.Icon, nullptr);
  EXPECT_TRUE(Form->Visible());
}

// The question box: Yes and No, and the answer the player gave.
TEST_F(Win32Ui, QuestionBoxSaysWhichButtonAnswered) {
  for (const auto& [Button, Answer] : {std::pair{IDYES, idYes}, std::pair{IDNO, idNo}}) {
    int Answered = 0;
    const SeenBox Box = WhileBoxShows(
        [&Answered] {
          Answered = Application->MessageBox("Put it back?", "Quilmarch", mbYesNo | mbIconQuestion);
        },
        Button);
    ASSERT_TRUE(Box.Seen);
    EXPECT_EQ(Answered, Answer) << "answered with " << Button;
    EXPECT_EQ(Box.Caption, "Quilmarch");
    EXPECT_EQ(Box.Texts, std::vector<std::string>{"Put it back?"});
    EXPECT_EQ(Box.Buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(Box.Icon, LoadIconA(nullptr, IDI_QUESTION));
  }
}

} // namespace
