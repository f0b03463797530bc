// The originals a run keeps in quilmarch-backup: a copy of each file the first time a run
// replaces it, never written again; nothing but a copy may stand where one belongs; and copying
// the backup's folders over the game's undoes every run.

#include "RecordingHost.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"

#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using installation::BackupOf;
using installation::Files;

constexpr std::uint32_t kSeed = 777;

bool Says(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The copies in the backup, by the path of the file they are a copy of.
Files CopiesIn(const Files& files) {
  Files copies;
  for (const auto& [path, bytes] : files) {
    if (path.starts_with(BackupOf("")) && path != installation::LockPath)
      copies[path.substr(BackupOf("").size())] = bytes;
  }
  return copies;
}

TEST(RunBackup, TheFirstRunKeepsTheOriginalsAndLaterRunsNeverWriteThemAgain) {
  const Files game = installation::SampleGame();
  const installation::Result first = installation::Model(game, kSeed);
  installation::GameFolder folder(game);
  for (std::uint32_t seed : {kSeed, kSeed + 1, kSeed + 2}) {
    RecordingHost host;
    RandomizationRun(host, seed);
    ASSERT_TRUE(host.Closed()) << host.OnlyError();
    Files originals;
    for (const std::string& path : first.written)
      originals[path] = game.at(path);
    EXPECT_EQ(CopiesIn(folder.Now()), originals) << "after the run with seed " << seed;
  }
}

TEST(RunBackup, AFileReplacedForTheFirstTimeLaterGetsItsCopyThen) {
  Files game = installation::SampleGame();
  const std::string scenario = "Scenarios/LATER/scen0000/english/gamedata/gl_str.txt";
  installation::GameFolder folder(game);
  RecordingHost host;
  RandomizationRun(host, kSeed);
  ASSERT_TRUE(host.Closed());
  const Files kept = CopiesIn(folder.Now());
  EXPECT_FALSE(kept.contains(scenario));

  // A scenario installed since: a run replaces its table for the first time.
  const std::string table = game.at(installation::EnglishTablePath);
  installation::Write({{scenario, table}}, folder.Root());
  RecordingHost again;
  RandomizationRun(again, kSeed + 1);
  ASSERT_TRUE(again.Closed()) << again.OnlyError();
  Files expected = kept;
  expected[scenario] = table;
  EXPECT_EQ(CopiesIn(folder.Now()), expected);
}

TEST(RunBackup, CopyingItsFoldersOverTheGameUndoesEveryRun) {
  const Files game = installation::SampleGame();
  installation::GameFolder folder(game);
  for (std::uint32_t seed : {kSeed, kSeed + 5}) {
    RecordingHost host;
    RandomizationRun(host, seed);
    ASSERT_TRUE(host.Closed());
  }
  ASSERT_NE(folder.Now().at(installation::CivilisationPath),
            game.at(installation::CivilisationPath));
  // As a player would in Explorer: copy ctp2_data and Scenarios, replacing what is there.
  // File by file, each replaced by removing it first: this C++ library on Windows can neither
  // copy into a folder that exists nor copy over a file.
  const fs::path backup = folder.Root() / installation::BackupFolder;
  for (const char* part : {"ctp2_data", "Scenarios"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(backup / part)) {
      if (!entry.is_regular_file())
        continue;
      const fs::path into = folder.Root() / fs::relative(entry.path(), backup);
      fs::create_directories(into.parent_path());
      fs::remove(into);
      fs::copy_file(entry.path(), into);
    }
  }
  Files now = folder.Now();
  std::erase_if(
      now, [](const auto& file) { return file.first.starts_with(installation::BackupFolder); });
  EXPECT_EQ(installation::FirstDifference(now, game), "");
}

// Anything but a copy where a copy belongs, or a file where the backup needs a folder: the run
// stops, the game's files as they were, and says what stands where.
TEST(RunBackup, RefusesWhatIsNoCopyWhereACopyBelongs) {
  struct Case {
    const char* name;
    std::string path; // what the box must name
    // False where the system can make no such thing (links from this C++ library on Windows).
    std::function<bool(const fs::path& root)> plant;
  };
  const std::string civ_copy = BackupOf(installation::CivilisationPath);
  const std::string table_copy = BackupOf("Scenarios/SAMPLE/scen0000/german/gamedata/gl_str.txt");
  const auto file = [](const fs::path& at) {
    fs::create_directories(at.parent_path());
    installation::Write({{installation::Utf8(at.filename()), "not a copy"}}, at.parent_path());
    return true;
  };
  const auto linked = [](const std::error_code& error) {
    if (error != std::errc::function_not_supported && error != std::errc::not_supported) {
      EXPECT_FALSE(error) << error.message();
    }
    return !error;
  };
  const Case cases[] = {
      {"the backup is a file", installation::BackupFolder,
       [&](const fs::path& root) { return file(root / installation::BackupFolder); }},
      {"a folder of it is a file", BackupOf("Scenarios"),
       [&](const fs::path& root) { return file(root / BackupOf("Scenarios")); }},
      {"a folder at a copy's path", table_copy,
       [&](const fs::path& root) { return fs::create_directories(root / table_copy); }},
      {"a link at a copy's path", civ_copy,
       [&](const fs::path& root) {
         fs::create_directories((root / civ_copy).parent_path());
         std::error_code error;
         fs::create_symlink(root / "elsewhere.txt", root / civ_copy, error);
         return linked(error);
       }},
      {"a link where a folder of it belongs", BackupOf("ctp2_data"),
       [&](const fs::path& root) {
         fs::create_directories(root / installation::BackupFolder);
         std::error_code error;
         fs::create_directory_symlink(root / "ctp2_data", root / BackupOf("ctp2_data"), error);
         return linked(error);
       }},
  };
  const Files game = installation::SampleGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    installation::GameFolder folder(game);
    if (!c.plant(folder.Root()))
      continue;
    const Files before = folder.Now();
    RecordingHost host;
    RandomizationRun(host, kSeed);
    const std::string box = host.OnlyError();
    const std::string named = installation::Utf8(installation::PathOf(c.path).make_preferred());
    EXPECT_TRUE(Says(box, "'" + named + "'")) << box;
    EXPECT_TRUE(Says(box, "Nothing was changed")) << box;
    EXPECT_EQ(installation::NotUnchangedButKept(before, folder.Now()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder.Root() / "elsewhere.txt")) << "written through a link";
  }
}

TEST(RunBackup, TheProgramDoesNotRunInsideTheBackup) {
  const Files game = installation::SampleGame();
  installation::ScratchFolder scratch;
  for (const char* name : {"quilmarch-backup", "Quilmarch-Backup"}) {
    SCOPED_TRACE(name);
    const fs::path inside = scratch.Path() / name;
    installation::Write(game, inside);
    const fs::path previous = fs::current_path();
    fs::current_path(inside);
    RecordingHost host;
    RandomizationRun(host, kSeed);
    fs::current_path(previous);
    EXPECT_TRUE(Says(host.OnlyError(), "started in its backup folder")) << host.OnlyError();
    EXPECT_EQ(installation::FirstDifference(installation::Read(inside), game), "");
    fs::remove_all(inside);
  }
}

} // namespace
