// One run at a time on a game folder, under Windows' own lock (LockFileEx on
// quilmarch-backup\~lock): while a copy of the program is held inside its run, a second one
// changes nothing and says so; the first then completes; and the lock ends with its process,
// also one ended at once from outside.

#include "Child.h"
#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"
#include "RecordingHost.h"

#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using installation::Files;

constexpr std::uint32_t kSeed = 9090;
constexpr int Deadline = 60; // seconds for the first run to get to its hold, or to its end

struct Hold {
  const char* op; // as the file layer names its kinds
  int nth;
  const char* where;
};
// Before it writes its first file, the lock taken; and inside the replacing, before the first
// old version gets its second name.
const Hold Holds[] = {{"create", 1, "before the first new file"},
                      {"link", 1, "before the first second name"}};

// The first run, in folder (the working one), to be held at hold.
std::unique_ptr<Child> HeldRun(const installation::GameFolder& folder, const Hold& hold) {
  const std::string program = BesideThisProgram("quilmarch_held_run.exe");
  return std::make_unique<Child>('"' + program + "\" . " + std::to_string(kSeed) + " " + hold.op +
                                     " " + std::to_string(hold.nth),
                                 installation::Utf8(folder.Root()));
}

TEST(Win32OneRunAtATime, ASecondCopyChangesNothingWhileTheFirstRuns) {
  const Files game = installation::SampleGame();
  for (const Hold& hold : Holds) {
    SCOPED_TRACE(std::string("the first held ") + hold.where);
    installation::GameFolder folder(game);
    const std::unique_ptr<Child> first = HeldRun(folder, hold);
    ASSERT_TRUE(first->WaitForLine("held", Deadline))
        << "the first run never got to its hold: " << first->Output();

    const Files before = folder.Now();
    RecordingHost second;
    RandomizationRun(second, kSeed + 1);
    EXPECT_NE(second.OnlyError().find("Quilmarch is already changing this game's files"),
              std::string::npos)
        << second.OnlyError();
    EXPECT_NE(second.OnlyError().find("Wait until it is done"), std::string::npos);
    EXPECT_FALSE(second.Closed());
    EXPECT_EQ(installation::NotUnchanged(before, folder.Now()), std::vector<std::string>{});

    first->Say("go on");
    EXPECT_EQ(first->WaitForExit(Deadline), DWORD{0}) << first->Output();
    EXPECT_EQ(installation::FirstDifference(folder.Now(), installation::Model(game, kSeed).files),
              "");
  }
}

TEST(Win32OneRunAtATime, TheLockEndsWithItsProcessEndedAtOnce) {
  const Files game = installation::SampleGame();
  for (const Hold& hold : Holds) {
    SCOPED_TRACE(std::string("the first ended ") + hold.where);
    installation::GameFolder folder(game);
    const std::unique_ptr<Child> first = HeldRun(folder, hold);
    ASSERT_TRUE(first->WaitForLine("held", Deadline))
        << "the first run never got to its hold: " << first->Output();
    first->Kill();
    ASSERT_EQ(first->WaitForExit(Deadline), DWORD{99});

    // What the ended run left (new versions beside the old, copies in the backup) is taken
    // anew, as after a crash.
    RecordingHost after;
    RandomizationRun(after, kSeed + 1);
    EXPECT_TRUE(after.Closed()) << after.OnlyError();
    EXPECT_EQ(
        installation::FirstDifference(folder.Now(), installation::Model(game, kSeed + 1).files),
        "");
  }
}

} // namespace
