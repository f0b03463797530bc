// The program's own window on the Win32 backend, with the metrics of real Windows fonts: the
// note's 21 lines each fit on one row and all fit in the box, every control lies inside the
// client area, "Yes" has the focus, and Escape is "No".

#include "Pump.h"
#include "WindowText.h"

#include "app/QuilmarchMain.h"
#include "platform/win32/Win32Ui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Win32MainWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Application->Initialize();
    if (MainForm == nullptr) {
      Application->CreateForm(MainForm);
    }
  }

  void SetUp() override {
    MainForm->Show();
    Pump();
    ASSERT_TRUE(MainForm->Visible());
  }
  // The window stays shown for the next test, which shows it again: under Wine a window shown
  // anew after it was hidden does not always get the keyboard back from the display.
  void TearDown() override { Pump(); }
};

TEST_F(Win32MainWindow, TheNotesLinesEachFitOnOneRowAndAllFitInTheBox) {
  HWND Memo = Win32Window(*MainForm->Memo1);
  EXPECT_EQ(SendMessageA(Memo, EM_GETLINECOUNT, 0, 0), 21) << "a line wrapped";
  EXPECT_EQ(SendMessageA(Memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // The last row ends above the bottom of the box's text area.
  RECT Text;
  SendMessageA(Memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Text));
  const LRESULT LastLineStart = SendMessageA(Memo, EM_LINEINDEX, 20, 0);
  const LRESULT Position = SendMessageA(Memo, EM_POSFROMCHAR, LastLineStart, 0);
  const int LastTop = static_cast<short>(HIWORD(Position));
  HDC Context = GetDC(Memo);
  HGDIOBJ Previous =
      SelectObject(Context, reinterpret_cast<HFONT>(SendMessageA(Memo, WM_GETFONT, 0, 0)));
  TEXTMETRICA Metrics{};
  GetTextMetricsA(Context, &Metrics);
  SelectObject(Context, Previous);
  ReleaseDC(Memo, Context);
  EXPECT_LE(LastTop + Metrics.tmHeight, Text.bottom) << "the last line is cut off";
}

TEST_F(Win32MainWindow, TheNoteTellsAWindowsPlayerWhereToPlaceTheProgram) {
  HWND Memo = Win32Window(*MainForm->Memo1);
  char Line[256] = {};
  *reinterpret_cast<WORD*>(Line) = sizeof Line - 1;
  const LRESULT Length = SendMessageA(Memo, EM_GETLINE, 7, reinterpret_cast<LPARAM>(Line));
  EXPECT_EQ(std::string(Line, static_cast<std::size_t>(Length)),
            "Place exe-file in your Call To Power II root directory. It changes these files:");
}

TEST_F(Win32MainWindow, EveryControlLiesInsideTheClientArea) {
  HWND Window = Win32Window(*MainForm);
  RECT Client;
  GetClientRect(Window, &Client);
  for (const TControl* Control : {static_cast<const TControl*>(MainForm->Label1),
                                  static_cast<const TControl*>(MainForm->Memo1),
                                  static_cast<const TControl*>(MainForm->Label2),
                                  static_cast<const TControl*>(MainForm->Proceed),
                                  static_cast<const TControl*>(MainForm->Close)}) {
    RECT Box;
    GetWindowRect(Win32Window(*Control), &Box);
    MapWindowPoints(nullptr, Window, reinterpret_cast<POINT*>(&Box), 2);
    EXPECT_GE(Box.left, Client.left) << Control->Caption;
    EXPECT_GE(Box.top, Client.top) << Control->Caption;
    EXPECT_LE(Box.right, Client.right) << Control->Caption;
    EXPECT_LE(Box.bottom, Client.bottom) << Control->Caption;
  }
}

TEST_F(Win32MainWindow, OpensWithTheFocusOnYesAndItsCaption) {
  // Once the display has given the shown window the keyboard.
  EXPECT_TRUE(PumpUntil([] { return GetFocus() == Win32Window(*MainForm->Proceed); }));
  EXPECT_EQ(TextOf(Win32Window(*MainForm)), "Quilmarch for \"Call To Power II\"");
}

// Last: the window is closed then.
TEST_F(Win32MainWindow, EscapeClosesTheWindowAsNoDoes) {
  ASSERT_TRUE(PumpUntil([] { return GetFocus() != nullptr; }));
  const LPARAM Down = 1 | (MapVirtualKeyA(VK_ESCAPE, MAPVK_VK_TO_VSC) << 16);
  PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, Down);
  PostMessageA(GetFocus(), WM_KEYUP, VK_ESCAPE, Down | (1u << 30) | (1u << 31));
  EXPECT_TRUE(PumpUntil([] { return !MainForm->Visible(); }));
}

} // namespace
