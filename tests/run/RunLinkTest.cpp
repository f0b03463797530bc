// A table reached through more than one path: a run writes it once where a link leads to it,
// and still leaves every path showing the new version. A data file that is a link to a file
// inside the game folder keeps its link, and the file it leads to gets the new version.

#include "Fixtures.h"
#include "Installation.h"
#include "Model.h"
#include "RecordingHost.h"
#include "reliability/OrdinaryUser.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using platform::FileOp;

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
      EXPECT_FALSE(installation::Utf8(entry.path().filename()).starts_with("~")) << entry.path();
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

// A scenario that takes the game's English table through a link, to the English folder, to its
// gamedata folder or to the table itself: the table is one of the three main files, which are
// taken before any other table, so it is written once (one temporary file, one rename), where
// the run meets it first, and the run goes on to the tables behind it.
TEST(RunLinks, AScenarioThatReachesTheMainEnglishTableGetsItWrittenOnce) {
  const std::string scenario = "Scenarios/MARCHES/scen0000";
  const std::string english = scenario + "/english/gamedata/gl_str.txt";
  struct Way {
    const char* name;
    std::string link, to;
    bool folder;
  };
  const Way ways[] = {
      {"EnglishFolder", scenario + "/english", "../../../ctp2_data/english", true},
      {"GamedataFolder", scenario + "/english/gamedata", "../../../../ctp2_data/english/gamedata",
       true},
      {"TheTableItself", english, std::string("../../../../../") + installation::EnglishTablePath,
       false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    installation::Files game = installation::OriginalRelease();
    ASSERT_EQ(game.erase(english), 1u);
    const installation::Result model = installation::Model(game, kSeed);
    ASSERT_EQ(model.outcome, installation::Outcome::Completed);
    installation::ScratchFolder folder;
    installation::Write(game, folder.Path());
    const fs::path link = folder.Path() / way.link;
    fs::create_directories(link.parent_path());
    std::error_code no_links;
    if (way.folder)
      fs::create_directory_symlink(way.to, link, no_links);
    else
      fs::create_symlink(way.to, link, no_links);
    if (no_links)
      GTEST_SKIP() << "no links here: " << no_links.message();

    folder.Enter();
    faults::Reset();
    faults::StartJournal();
    RecordingHost host;
    RandomizationRun(host, kSeed);
    const std::vector<faults::Operation> journal = faults::Journal();
    faults::Reset();
    EXPECT_TRUE(host.Closed()) << (host.shown.empty() ? "" : host.shown.front().text);

    const auto same = [](const std::string& a, const std::string& b) {
      return installation::PathOf(a).lexically_normal() ==
             installation::PathOf(b).lexically_normal();
    };
    const auto to_english = [&](const std::string& path) {
      return same(path, installation::EnglishTablePath) || same(path, english);
    };
    const auto made = std::count_if(journal.begin(), journal.end(), [&](const auto& entry) {
      return entry.op == FileOp::Create &&
             (same(entry.path, installation::TempOf(installation::EnglishTablePath)) ||
              same(entry.path, installation::TempOf(english)));
    });
    const auto renamed = std::count_if(journal.begin(), journal.end(), [&](const auto& entry) {
      return entry.op == FileOp::Rename && to_english(entry.target);
    });
    EXPECT_EQ(made, 1) << "temporary files of the English table";
    EXPECT_EQ(renamed, 1) << "renames over the English table";
    EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Path()), model.files), "");
    EXPECT_EQ(Contents(folder.Path() / english), model.files.at(installation::EnglishTablePath));
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

// Where the link at path leads: to real.txt in a folder of its own inside the game folder, by a
// relative link or by an absolute one that names the game folder, or to a file outside it.
enum class Leads { Relative, Absolute, Outside };

// The game written into folder, with the file at path moved to target and a link to it in its
// place, by the way leads says; the link's text, or nothing where the system has no links.
std::optional<fs::path> LinkedTo(const installation::Files& game, const fs::path& root,
                                 const std::string& path, const fs::path& target, Leads leads) {
  installation::Write(game, root);
  const fs::path link = root / path;
  fs::create_directories(target.parent_path());
  fs::rename(link, target);
  std::error_code no_links;
  fs::create_symlink(leads == Leads::Relative ? fs::relative(target, link.parent_path()) : target,
                     link, no_links);
  if (no_links)
    return std::nullopt;
  return fs::read_symlink(link);
}
struct LinkedFile {
  const char* name;
  std::string path;
  Leads leads;
};

TEST(RunLinks, ADataFileThatIsALinkInsideKeepsItAndWhereItLeadsGetsTheNewVersion) {
  const LinkedFile rows[] = {
      {"Civilisation", installation::CivilisationPath, Leads::Relative},
      {"CivilisationAbsolute", installation::CivilisationPath, Leads::Absolute},
      {"Personalities", installation::PersonalitiesPath, Leads::Relative},
      {"PersonalitiesAbsolute", installation::PersonalitiesPath, Leads::Absolute},
      {"EnglishTable", installation::EnglishTablePath, Leads::Relative},
      {"GermanTableAbsolute", kGerman, Leads::Absolute},
  };
  for (const LinkedFile& row : rows) {
    SCOPED_TRACE(row.name);
    const installation::Files game = installation::OriginalRelease();
    const installation::Result model = installation::Model(game, kSeed);
    ASSERT_EQ(model.outcome, installation::Outcome::Completed);
    installation::ScratchFolder folder;
    const fs::path root = fs::canonical(folder.Path());
    const fs::path link = root / row.path;
    const std::string real = "elsewhere/real.txt";
    const auto written = LinkedTo(game, root, row.path, root / real, row.leads);
    if (!written)
      GTEST_SKIP() << "no links here";

    folder.Enter();
    RecordingHost host;
    RandomizationRun(host, kSeed);
    EXPECT_TRUE(host.Closed()) << (host.shown.empty() ? "" : host.shown.front().text);

    installation::Files expected = model.files;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), *written);
    expected[real] = expected.at(row.path);
    expected.erase(row.path);
    expected[installation::BackupOf(real)] = game.at(row.path);
    expected.erase(installation::BackupOf(row.path));
    EXPECT_EQ(installation::FirstDifference(installation::Read(root), expected), "");
  }
}

// As to another disk: an ordinary run reads through the link and replaces it by the new version,
// and the file outside stays as it was. (Root on its own folder refuses such a link.)
TEST(RunLinks, AnOrdinaryRunReplacesADataFileThatIsALinkLeadingOut) {
  if (reliability::RerunAsOrdinaryUser())
    return;
  const installation::Files game = installation::OriginalRelease();
  const installation::Result model = installation::Model(game, kSeed);
  installation::ScratchFolder outside;
  installation::ScratchFolder folder;
  const fs::path root = fs::canonical(folder.Path());
  const fs::path target = fs::canonical(outside.Path()) / "real.txt";
  if (!LinkedTo(game, root, installation::CivilisationPath, target, Leads::Outside))
    GTEST_SKIP() << "no links here";

  folder.Enter();
  RecordingHost host;
  RandomizationRun(host, kSeed);
  EXPECT_TRUE(host.Closed()) << (host.shown.empty() ? "" : host.shown.front().text);
  EXPECT_FALSE(fs::is_symlink(root / installation::CivilisationPath));
  EXPECT_EQ(Contents(target), game.at(installation::CivilisationPath));
  EXPECT_EQ(installation::FirstDifference(installation::Read(root), model.files), "");
}

} // namespace
