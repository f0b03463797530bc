// The program's boxes on the Win32 backend stand on the screen with their OK buttons, however
// much they have to say, so that the player can read and dismiss them. tests/windows/
// CMakeLists.txt runs this on a screen of 800 by 600 pixels, at 96 and at 144 dots per inch
// (QUILMARCH_EXPECTED_SCREEN and QUILMARCH_EXPECTED_DPI say which).

#include "LongestBoxes.h"
#include "ModalBoxes.h"
#include "Pump.h"

#include "app/QuilmarchMain.h"
#include "platform/win32/Win32Ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Described(const RECT& Rect) {
  return std::to_string(Rect.left) + "," + std::to_string(Rect.top) + " " +
         std::to_string(Rect.right - Rect.left) + "x" + std::to_string(Rect.bottom - Rect.top);
}

bool Inside(const RECT& Inner, const RECT& Outer) {
  return Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right &&
         Inner.bottom <= Outer.bottom;
}

TEST(Win32Boxes, TheLongestFitTheScreenWithTheirOkButtons) {
  Application->Initialize();
  Application->CreateForm(MainForm);
  MainForm->Show();
  Pump();
  const std::string Screen = std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                             std::to_string(GetSystemMetrics(SM_CYSCREEN));
  if (const char* Expected = std::getenv("QUILMARCH_EXPECTED_SCREEN")) {
    ASSERT_EQ(Screen, Expected);
  }
  if (const char* Expected = std::getenv("QUILMARCH_EXPECTED_DPI")) {
    ASSERT_EQ(Win32Dpi(*MainForm), std::strtoul(Expected, nullptr, 10));
  }

  for (const LongBox& Each : LongestBoxes()) {
    for (const bool Error : {true, false}) {
      SCOPED_TRACE(Each.name + (Error ? ", error box" : ", plain message"));
      const SeenBox Box = WhileBoxShows([&Each, Error] {
        if (Error)
          Application->MessageBox(Each.text, "Error", mbIconError);
        else
          ShowMessage(Each.text);
      });
      ASSERT_TRUE(Box.Seen);
      EXPECT_EQ(Box.Texts, std::vector<std::string>{Each.text}) << "all of it, nothing cut";
      const std::string Where = "box " + Described(Box.Frame) + ", OK " + Described(Box.Ok) +
                                ", work area " + Described(Box.WorkArea) + " of " + Screen;
      EXPECT_GT(Box.Ok.right - Box.Ok.left, 0) << Where;
      EXPECT_TRUE(Inside(Box.Frame, Box.WorkArea)) << Where;
      EXPECT_TRUE(Inside(Box.Ok, Box.WorkArea)) << Where;
      EXPECT_EQ(Box.Icon != nullptr, Error) << Where;
      EXPECT_TRUE(!Error || Inside(Box.IconPlace, Box.Frame))
          << Where << ", icon " << Described(Box.IconPlace);
    }
  }
}

} // namespace
