// The originals a run keeps in quilmarch-backup: a copy of each file a run replaces while no run
// has changed it, made anew when the game's own file changed (an update), never a copy of a file
// a run changed; nothing but a copy may stand where one belongs; and copying the backup's folders
// over the game's undoes every run.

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

TEST(RunBackup, TheFirstRunKeepsTheOriginalsAndLaterRunsKeepThemAsTheyAre) {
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

// Runs the program once in the folder; it must complete.
void RunOnce(std::uint32_t seed) {
  RecordingHost host;
  RandomizationRun(host, seed);
  ASSERT_TRUE(host.Closed()) << host.OnlyError();
}

// The game's files, the backup left out.
Files GameFilesOf(Files files) {
  std::erase_if(
      files, [](const auto& file) { return file.first.starts_with(installation::BackupFolder); });
  return files;
}

TEST(RunBackup, ABackupDeletedInWholeOrInPartNeverGetsAChangedFile) {
  struct Case {
    const char* what;
    Files game;
    const char* deleted; // in the backup
  };
  const Case cases[] = {
      {"the original release, the backup deleted", installation::OriginalRelease(), ""},
      {"the edition, the backup deleted", installation::CommunityEdition(), ""},
      {"the original release, its English copies deleted", installation::OriginalRelease(),
       "ctp2_data/english"},
      {"the edition, the main data's copies deleted", installation::CommunityEdition(),
       "ctp2_data/default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    installation::GameFolder folder(c.game);
    RunOnce(kSeed);
    const Files first = CopiesIn(folder.Now());
    const fs::path backup = folder.Root() / installation::BackupFolder;
    fs::remove_all(*c.deleted == '\0' ? backup : backup / c.deleted);
    const Files left = CopiesIn(folder.Now());
    RunOnce(kSeed + 1);
    // Every file the first run replaced is changed now: only what was left is kept.
    EXPECT_EQ(CopiesIn(folder.Now()), left);
    for (const auto& [path, bytes] : CopiesIn(folder.Now()))
      EXPECT_EQ(bytes, c.game.at(path)) << path;
    EXPECT_LT(left.size(), first.size());
  }
}

TEST(RunBackup, AnUpdateOfTheGameGetsItsNewFilesKept) {
  // A patch of the edition: every file it ships differs from the release before.
  Files patched = installation::CommunityEdition();
  for (auto& [path, bytes] : patched)
    bytes += "// patched\n";
  struct Case {
    const char* what;
    Files game;
    Files update; // installed over the game after a run
  };
  const Case cases[] = {
      {"the edition installed over the original release", installation::OriginalRelease(),
       installation::CommunityEdition()},
      {"a patch of the edition", installation::CommunityEdition(), patched},
      {"the original release installed again", installation::OriginalRelease(),
       installation::OriginalRelease()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    installation::GameFolder folder(c.game);
    RunOnce(kSeed);
    installation::Write(c.update, folder.Root());
    // What the player has installed: the update, and the older files it did not replace.
    Files installed = c.game;
    for (const auto& [path, bytes] : c.update)
      installed[path] = bytes;
    RunOnce(kSeed + 1);
    const Files copies = CopiesIn(folder.Now());
    for (const auto& [path, bytes] : copies)
      EXPECT_EQ(bytes, installed.at(path)) << path;
    for (const char* path : {installation::CivilisationPath, installation::PersonalitiesPath,
                             installation::EnglishTablePath})
      EXPECT_TRUE(copies.contains(path)) << path;
    // Undo as the README says: the game as it is installed now.
    Files undone = GameFilesOf(folder.Now());
    for (const auto& [path, bytes] : copies)
      undone[path] = bytes;
    EXPECT_EQ(installation::FirstDifference(undone, installed), "");
  }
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
  EXPECT_EQ(installation::FirstDifference(GameFilesOf(folder.Now()), game), "");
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
