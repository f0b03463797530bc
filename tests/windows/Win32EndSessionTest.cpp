// quilmarch.exe when the player logs off or shuts Windows down: its window answers Windows'
// question (WM_QUERYENDSESSION) with yes, and the end of the session (WM_ENDSESSION) ends the
// program with exit code 0, also after a run that stopped with a box; a session end that was called
// off leaves it running. The messages come from this test, as from Windows, to the real program.

#include "Child.h"
#include "Fixtures.h"
#include "HeldOpen.h"
#include "Installation.h"
#include "Judge.h"
#include "ProgramWindows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The program, beside whose folder the test runs; taken before the test enters a game folder.
const std::string Program = installation::Utf8(std::filesystem::absolute("quilmarch.exe"));

// Asks the window as Windows does; what it answered, or nothing when it did not in time.
std::optional<LRESULT> Ask(HWND window, UINT message, WPARAM w_param) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(window, message, w_param, ENDSESSION_LOGOFF, SMTO_NORMAL,
                           Deadline * 1000, &answer))
    return std::nullopt;
  return static_cast<LRESULT>(answer);
}

TEST(Win32EndSession, AnsweredWithYesAndTheProgramEndsWithTheSessionAfterARun) {
  const installation::Files game = installation::SampleGame();
  installation::GameFolder folder(game);
  // The game holds civilisation.txt: the run stops with a box, and the window stays.
  HeldOpen held("ctp2_data\\default\\gamedata\\civilisation.txt", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(held.Held());
  Child program("\"" + Program + "\"", installation::Utf8(folder.Root()));
  const DWORD id = program.Id();
  ASSERT_NE(id, 0u) << program.Output();
  HWND window = WaitFor([&] { return WindowOf(id, "QuilmarchForm"); });
  ASSERT_NE(window, nullptr) << "no window of " << Program;

  // "Yes", as its click reaches the window.
  HWND yes = FindWindowExA(window, nullptr, "Button", "Yes");
  ASSERT_NE(yes, nullptr);
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(yes), BN_CLICKED),
               reinterpret_cast<LPARAM>(yes));
  HWND box = WaitFor([&] { return WindowOf(id, "#32770"); });
  ASSERT_NE(box, nullptr) << "no box after the run";
  EXPECT_NE(ControlTexts(box).find("Another program holds"), std::string::npos)
      << ControlTexts(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_NE(WaitFor([&] { return WindowOf(id, "#32770") == nullptr ? window : nullptr; }), nullptr)
      << "the box stayed";

  EXPECT_EQ(Ask(window, WM_QUERYENDSESSION, 0), LRESULT{TRUE});
  // Another program said no: the session goes on, and so does the program.
  EXPECT_EQ(Ask(window, WM_ENDSESSION, FALSE), LRESULT{0});
  EXPECT_EQ(WaitForSingleObject(program.Process(), 0), DWORD{WAIT_TIMEOUT});
  EXPECT_TRUE(IsWindowVisible(window));

  PostMessageA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(program.WaitForExit(Deadline), DWORD{0}) << "not ended with the session";
  held.LetGo();
  EXPECT_EQ(installation::NotUnchanged(game, folder.Now()), std::vector<std::string>{});
}

} // namespace
