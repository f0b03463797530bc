// Putting back the originals from quilmarch-backup after a run: byte for byte, only over files a
// run changed, and never when what it would leave does not load.

#include "Fixtures.h"
#include "GameView.h"
#include "Installation.h"
#include "Model.h"

#include "rewrite/Restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using installation::BackupOf;
using installation::Files;

constexpr std::uint32_t kSeed = 4242;
const std::string German = "ctp2_data/german/gamedata/gl_str.txt";

// The boxes name paths with the platform's separator; the parts looked for use '/'.
bool Says(std::string text, const std::string& part) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text.find(part) != std::string::npos;
}

struct Layout {
  const char* name;
  std::function<Files()> make;
};

class Restore : public ::testing::TestWithParam<Layout> {};

TEST_P(Restore, PutsBackEveryChangedFileByteForByteInTheOrderThatLoads) {
  const Files old = GetParam().make();
  const installation::Result run = installation::Model(old, kSeed);
  ASSERT_EQ(run.outcome, installation::Outcome::Completed);
  installation::GameFolder game(run.files);

  const RestoreReport report = RestoreOriginals();
  ASSERT_TRUE(report.completed) << report.stop.value_or("");
  EXPECT_FALSE(report.stop) << *report.stop;
  const Files restored = installation::Restored(old, run);
  EXPECT_EQ(installation::FirstDifference(game.Now(), restored), "");
  EXPECT_EQ(installation::Unexpected(restored, game.Root()), std::vector<std::string>{});
  // civilisation.txt first, then personalities.txt, then the tables: the run's own order.
  ASSERT_EQ(report.put_back.size(), run.written.size());
  EXPECT_EQ(report.put_back[0], "civilisation.txt");
  EXPECT_EQ(report.put_back[1], "personalities.txt");

  const RestoreReport again = RestoreOriginals();
  EXPECT_FALSE(again.completed);
  ASSERT_TRUE(again.stop);
  EXPECT_TRUE(Says(*again.stop, "Nothing to put back")) << *again.stop;
  EXPECT_EQ(installation::FirstDifference(game.Now(), restored), "");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Restore,
    ::testing::Values(Layout{"OriginalRelease", installation::OriginalRelease},
                      Layout{"CommunityEdition", installation::CommunityEdition},
                      Layout{"Community2004", installation::Community2004}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// A backup spoiled after the run, and what the restore must make of it.
TEST(Restore, RefusesWhatWouldNotLoadAndLeavesWhatNoRunChanged) {
  const Files old = installation::OriginalRelease();
  const installation::Result run = installation::Model(old, kSeed);
  ASSERT_EQ(run.outcome, installation::Outcome::Completed);
  const std::string civ = installation::CivilisationPath;
  const std::string personalities = installation::PersonalitiesPath;
  struct Case {
    const char* what;
    std::function<void(Files&)> spoil;
    std::string refusal;           // a part of the refusal; empty: it completes
    std::vector<std::string> left; // changed files it leaves as the run made them
  };
  const Case cases[] = {
      {"no copy of civilisation.txt",
       [&](Files& f) { f.erase(BackupOf(civ)); },
       "no copy of '" + civ + "' ('quilmarch-backup/" + civ + "' is missing)",
       {}},
      {"a copy of civilisation.txt that a run wrote",
       [&](Files& f) { f[BackupOf(civ)] = f.at(civ); },
       "no copy of '" + civ + "'",
       {}},
      {"no copy of personalities.txt",
       [&](Files& f) { f.erase(BackupOf(personalities)); },
       "no copy of '" + personalities + "'",
       {}},
      {"no copy of civilisation.txt nor of personalities.txt",
       [&](Files& f) {
         f.erase(BackupOf(civ));
         f.erase(BackupOf(personalities));
       },
       "no copy of '" + personalities + "'",
       {}},
      // The German table keeps the new descriptions, which nothing names any more: it loads.
      {"no copy of a table", [&](Files& f) { f.erase(BackupOf(German)); }, "", {German}},
      // The game updated after the run: a file the run did not change has a newer original.
      {"a file no run changed, other than its copy",
       [&](Files& f) {
         f["ctp2_data/default/gamedata/DiffDB.txt"] += "\r\n";
         f[BackupOf("ctp2_data/default/gamedata/DiffDB.txt")] = "an older release\r\n";
       },
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files before = run.files;
    c.spoil(before);
    installation::GameFolder game(before);
    const RestoreReport report = RestoreOriginals();
    if (!c.refusal.empty()) {
      EXPECT_FALSE(report.completed);
      ASSERT_TRUE(report.stop);
      EXPECT_TRUE(Says(*report.stop, c.refusal)) << *report.stop;
      EXPECT_TRUE(Says(*report.stop, "from the game's CD")) << *report.stop;
      EXPECT_EQ(installation::FirstDifference(game.Now(), before), "");
      continue;
    }
    ASSERT_TRUE(report.completed) << report.stop.value_or("");
    Files expected = before;
    for (const std::string& path : run.written) {
      if (std::find(c.left.begin(), c.left.end(), path) == c.left.end())
        expected[path] = old.at(path);
    }
    EXPECT_EQ(installation::FirstDifference(game.Now(), expected), "");
    EXPECT_EQ(installation::Regressions(installation::Check(old), installation::Check(game.Now())),
              std::vector<std::string>{});
  }
}

TEST(Restore, WithoutABackupSaysSoAndChangesNothing) {
  const Files old = installation::CommunityEdition();
  installation::GameFolder game(old);
  const RestoreReport report = RestoreOriginals();
  EXPECT_FALSE(report.completed);
  ASSERT_TRUE(report.stop);
  EXPECT_TRUE(Says(*report.stop, "There is no quilmarch-backup folder in '")) << *report.stop;
  EXPECT_EQ(installation::FirstDifference(game.Now(), old), "");
  EXPECT_EQ(installation::Unexpected(old, game.Root()), std::vector<std::string>{});
}

} // namespace
