// A table reached through more than one path: a run writes it once where a link leads to it,
// and still leaves every path showing the new version.

#include "Fixtures.h"
#include "Installation.h"
#include "Model.h"
#include "RecordingHost.h"

#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSeed = 4242;
const std::string kGerman = "ctp2_data/german/gamedata/gl_str.txt";

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(RunLinks, EveryPathToATableShowsTheNewVersion) {
  const installation::Files game = installation::OriginalRelease();
  installation::ScratchFolder folder;
  installation::Write(game, folder.Path());
  const fs::path root = folder.Path();
  const fs::path scenario = root / "Scenarios" / "MARCHES";
  std::error_code no_links;
  // A language folder of a scenario that is the game's own, a table that is a link to the
  // game's, and one that is a second name of the game's table.
  fs::create_directory_symlink("../../../ctp2_data/german", scenario / "scen0000" / "italian",
                               no_links);
  if (no_links)
    GTEST_SKIP() << "no links here: " << no_links.message();
  fs::create_directories(scenario / "scen0001" / "german" / "gamedata");
  fs::create_symlink("../../../../../" + kGerman,
                     scenario / "scen0001" / "german" / "gamedata" / "gl_str.txt");
  fs::create_directories(scenario / "scen0002" / "german" / "gamedata");
  fs::create_hard_link(root / kGerman, scenario / "scen0002" / "german" / "gamedata" / "gl_str.txt",
                       no_links);
  ASSERT_FALSE(no_links) << no_links.message();

  folder.Enter();
  RecordingHost host;
  RandomizationRun(host, kSeed);
  ASSERT_TRUE(host.Closed()) << (host.shown.empty() ? "" : host.shown.front().text);

  const std::string german = installation::Model(game, kSeed).files.at(kGerman);
  EXPECT_EQ(Contents(root / kGerman), german);
  for (const fs::path& other : {scenario / "scen0000" / "italian" / "gamedata" / "gl_str.txt",
                                scenario / "scen0001" / "german" / "gamedata" / "gl_str.txt",
                                scenario / "scen0002" / "german" / "gamedata" / "gl_str.txt"})
    EXPECT_EQ(Contents(other), german) << other;
  EXPECT_TRUE(fs::is_symlink(scenario / "scen0000" / "italian"));
  EXPECT_TRUE(fs::is_symlink(scenario / "scen0001" / "german" / "gamedata" / "gl_str.txt"));
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path() != root / installation::LockPath) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("~")) << entry.path();
    }
  }
  // One copy of each file replaced, under the path it was taken by (the main game's first); the
  // second name in another folder is a file of its own.
  const fs::path backup = root / installation::BackupFolder;
  EXPECT_EQ(Contents(backup / kGerman), game.at(kGerman));
  EXPECT_EQ(Contents(backup / "Scenarios/MARCHES/scen0002/german/gamedata/gl_str.txt"),
            game.at(kGerman));
  EXPECT_FALSE(fs::exists(backup / "Scenarios/MARCHES/scen0000/italian"));
  EXPECT_FALSE(fs::exists(backup / "Scenarios/MARCHES/scen0001"));
}

} // namespace
