// The run's way to the disk, read from the file layer's journal of what it did: every new
// version is on the disk before it takes a data file's place, every rename is made durable by a
// sync of its folder afterwards, nothing is removed before the replaces before it are durable,
// every new folder is synced into its folder before a file is replaced, a data file is only
// ever read and replaced, never written or removed; a temporary file the run cannot remove
// after a stop is named in its error box, and what stands at a temporary path and cannot be
// removed is not the run's, so it is left alone.
//
// The checks learn which files are data files and which are temporaries from the journal
// itself (what the run opens for reading, what it creates, what it renames over what), so they
// hold for whatever files the run replaces.

#include "Fixtures.h"
#include "Installation.h"
#include "Model.h"
#include "RecordingHost.h"

#include "platform/FileFaults.h"
#include "platform/SystemFile.h"
#include "rewrite/Run.h"
#include "rewrite/RunMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using faults::Operation;
using platform::FileOp;
using Game = installation::Files;
using Journal = std::vector<Operation>;

constexpr std::uint32_t kSeed = 515;

std::string Show(const Operation& entry) {
  std::string text = std::string(platform::FileOpName(entry.op)) + " '" + entry.path + "'";
  return entry.target.empty() ? text : text + " to '" + entry.target + "'";
}

bool Same(const std::string& a, const std::string& b) {
  return installation::PathOf(a).lexically_normal() == installation::PathOf(b).lexically_normal();
}

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::any_of(paths.begin(), paths.end(),
                     [&](const std::string& each) { return Same(each, path); });
}

// The paths of the operations of kind op, each once, in the order first met.
std::vector<std::string> PathsOf(const Journal& journal, FileOp op) {
  std::vector<std::string> paths;
  for (const Operation& entry : journal) {
    if (entry.op == op && !Contains(paths, entry.path))
      paths.push_back(entry.path);
  }
  return paths;
}

// The run on the game folder that is the working directory, with its journal. fail_delete:
// the removal to fail, counted from 1; 0 fails none. Without second_names, the file system
// has no second names for files, as FAT has none.
Journal RunJournaled(RecordingHost& host, std::uint64_t fail_delete = 0, bool second_names = true) {
  faults::Reset();
  faults::StartJournal();
  if (fail_delete != 0)
    faults::FailNth(FileOp::Delete, fail_delete);
  if (!second_names)
    faults::AlsoFailNth(FileOp::Link, 1, platform::Fault::Unsupported, 1u << 30);
  RandomizationRun(host, kSeed);
  Journal journal = faults::Journal();
  faults::Reset();
  return journal;
}

bool InBackup(const std::string& path) {
  return installation::Utf8(*installation::PathOf(path).begin()) == installation::BackupFolder;
}

// The temporary files of the run on game beside the data files, in the order it creates them:
// what a completed run creates (and renames over the data files).
std::vector<std::string> TemporariesOf(const Game& game) {
  installation::GameFolder folder(game);
  RecordingHost host;
  const Journal journal = RunJournaled(host);
  EXPECT_TRUE(host.Closed());
  std::vector<std::string> created = PathsOf(journal, FileOp::Create);
  std::erase_if(created, InBackup);
  EXPECT_FALSE(created.empty());
  return created;
}

// What a file holds, or nothing when no file is there.
std::optional<std::string> ContentsOf(const fs::path& path) {
  if (!fs::is_regular_file(path))
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game's files as they stand now, by the paths game has them under.
Game AsNow(const Game& game) {
  Game now;
  for (const auto& entry : game)
    now[entry.first] = ContentsOf(entry.first).value_or("(missing)");
  return now;
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the system says when the seam fails an operation of kind op on path.
platform::FileError InjectedFault(FileOp op, const std::string& path) {
  return platform::FileError::Of(op, path, platform::sys::FaultCode(op));
}

// A file that takes the file layer several blocks to write.
Game LargeGame() {
  Game game = installation::SampleGame();
  std::string& english = game[installation::EnglishTablePath];
  for (int i = 0; english.size() < 300 * 1024; ++i)
    english += "ADVANCE_FILLER_" + std::to_string(i) + "\t\t\"A string of the game\"\r\n";
  game[installation::PersonalitiesPath] += std::string(150 * 1024, '#') + "\r\n";
  return game;
}

void PutStale(const std::vector<std::string>& temporaries) {
  for (const std::string& path : temporaries)
    Put(path, "left by an earlier run in " + path);
}

// A game folder of one kind, with what is put into it before the run.
struct Scenario {
  const char* name;
  Game game;
  std::function<void(const std::vector<std::string>& temporaries)> setup;
  bool second_names = true; // the file system has them
};

std::vector<Scenario> CompletedRuns() {
  return {
      {"SampleGame", installation::SampleGame(), nullptr},
      {"LargeGame", LargeGame(), nullptr},
      {"StaleTemporariesOfAnEarlierRun", installation::SampleGame(), PutStale},
      {"WithoutSecondNames", installation::SampleGame(), nullptr, false},
  };
}

// A run that refuses the data, stopped after its temporary files exist.
Game RefusedGame() {
  Game game = installation::SampleGame();
  game[installation::CivilisationPath].clear();
  return game;
}

struct JournaledRun {
  std::string name;
  Journal journal;
  bool completed = false;
};

// Each run on a fresh folder, journaled: the completed ones, then a refused one.
std::vector<JournaledRun> JournaledRuns() {
  std::vector<JournaledRun> runs;
  for (const Scenario& scenario : CompletedRuns()) {
    const std::vector<std::string> temporaries = TemporariesOf(scenario.game);
    installation::GameFolder folder(scenario.game);
    if (scenario.setup)
      scenario.setup(temporaries);
    RecordingHost host;
    JournaledRun run{scenario.name, RunJournaled(host, 0, scenario.second_names), host.Closed()};
    EXPECT_TRUE(run.completed) << scenario.name;
    EXPECT_EQ(folder.Now(), installation::Model(scenario.game, kSeed).files) << scenario.name;
    runs.push_back(std::move(run));
  }
  installation::GameFolder folder(RefusedGame());
  RecordingHost host;
  runs.push_back({"RefusedGame", RunJournaled(host), host.Closed()});
  EXPECT_FALSE(runs.back().completed);
  return runs;
}

TEST(RunDurability, EveryNewVersionIsOnTheDiskBeforeItReplacesAFile) {
  for (const JournaledRun& run : JournaledRuns()) {
    if (!run.completed)
      continue;
    SCOPED_TRACE(run.name);
    const Journal& journal = run.journal;
    std::size_t renames = 0;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      if (journal[i].op != FileOp::Rename)
        continue;
      ++renames;
      // Behind the last byte written to it, and before it is renamed, the file is synced.
      std::optional<std::size_t> made, synced;
      for (std::size_t k = 0; k < i; ++k) {
        if (!Same(journal[k].path, journal[i].path))
          continue;
        if (journal[k].op == FileOp::Create || journal[k].op == FileOp::Write)
          made = k;
        else if (journal[k].op == FileOp::Sync)
          synced = k;
      }
      ASSERT_TRUE(made.has_value()) << Show(journal[i]) << ": not made by the run";
      EXPECT_TRUE(synced.has_value() && *synced > *made)
          << Show(journal[i]) << ": not synced after its last write";
    }
    EXPECT_GT(renames, 0u);
  }
}

// Where the system makes a rename durable when it returns (Windows), the folder sync asks it
// for nothing more; the run asks for it all the same, and the journal has it there too.
TEST(RunDurability, EveryRenameIsFollowedByASyncOfItsFolder) {
  for (const JournaledRun& run : JournaledRuns()) {
    if (!run.completed)
      continue;
    SCOPED_TRACE(run.name);
    const Journal& journal = run.journal;
    std::size_t renames = 0;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      if (journal[i].op != FileOp::Rename)
        continue;
      ++renames;
      const std::string folder =
          installation::Utf8(installation::PathOf(journal[i].target).parent_path());
      ASSERT_FALSE(folder.empty()) << Show(journal[i]);
      const bool synced = std::any_of(journal.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                      journal.end(), [&](const Operation& later) {
                                        return later.op == FileOp::Sync && Same(later.path, folder);
                                      });
      EXPECT_TRUE(synced) << Show(journal[i]) << ": '" << folder << "' not synced afterwards";
    }
    EXPECT_GT(renames, 0u);
  }
}

// The folder that holds path, "." for one in the working folder, as the run names them.
std::string FolderHolding(const std::string& path) {
  const std::string folder = installation::Utf8(installation::PathOf(path).parent_path());
  return folder.empty() ? "." : folder;
}

// A sync of folder in the journal after from and before to.
bool SyncedBetween(const Journal& journal, const std::string& folder, std::size_t from,
                   std::size_t to) {
  for (std::size_t k = from + 1; k < to && k < journal.size(); ++k) {
    if (journal[k].op == FileOp::Sync && Same(journal[k].path, folder))
      return true;
  }
  return false;
}

// The renames that replace a data file: those over a file the run read.
std::vector<bool> Replaces(const Journal& journal) {
  const std::vector<std::string> read = PathsOf(journal, FileOp::Open);
  std::vector<bool> replaces;
  for (const Operation& entry : journal)
    replaces.push_back(entry.op == FileOp::Rename && Contains(read, entry.target));
  return replaces;
}

// A removal before a replace is on the disk could be kept by a crash that loses the replace: a
// second name of the replaced file removed then leaves it under no name at all.
TEST(RunDurability, NothingIsRemovedBeforeTheFoldersOfTheReplacesBeforeItAreSynced) {
  for (const JournaledRun& run : JournaledRuns()) {
    if (!run.completed)
      continue;
    SCOPED_TRACE(run.name);
    const Journal& journal = run.journal;
    const std::vector<bool> replaces = Replaces(journal);
    std::size_t judged = 0;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      if (journal[i].op != FileOp::Delete)
        continue;
      for (std::size_t k = 0; k < i; ++k) {
        if (!replaces[k])
          continue;
        ++judged;
        const std::string folder = FolderHolding(journal[k].target);
        EXPECT_TRUE(SyncedBetween(journal, folder, k, i))
            << Show(journal[i]) << ": before '" << folder << "' was synced after "
            << Show(journal[k]);
      }
    }
    EXPECT_GT(judged, 0u) << "nothing removed after a replace";
  }
}

// Replacing goes in steps, what is named first: the tables, then personalities.txt, then
// civilisation.txt. After a power cut the game must load whichever renames the disk kept, so
// each replace comes after a sync of the folder of every replace of an earlier step.
TEST(RunDurability, EachStepOfReplacingIsOnTheDiskBeforeTheNextBegins) {
  const auto step = [](const std::string& path) {
    return path.ends_with("gl_str.txt") ? 0 : path.ends_with("personalities.txt") ? 1 : 2;
  };
  for (const JournaledRun& run : JournaledRuns()) {
    if (!run.completed)
      continue;
    SCOPED_TRACE(run.name);
    const Journal& journal = run.journal;
    const std::vector<bool> replaces = Replaces(journal);
    std::vector<int> steps;
    std::size_t judged = 0;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      if (!replaces[i])
        continue;
      steps.push_back(step(journal[i].target));
      for (std::size_t k = 0; k < i; ++k) {
        if (!replaces[k] || step(journal[k].target) >= step(journal[i].target))
          continue;
        ++judged;
        const std::string folder = FolderHolding(journal[k].target);
        EXPECT_TRUE(SyncedBetween(journal, folder, k, i))
            << Show(journal[i]) << ": before '" << folder << "' was synced after "
            << Show(journal[k]);
      }
    }
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << "the steps out of order";
    EXPECT_GT(judged, 0u) << "no replace of a later step";
  }
}

// What the backup keeps in a folder it makes is lost with the folder, should a crash lose that:
// the folder holding it is synced after it is made and before the first file is replaced.
TEST(RunDurability, EveryNewFolderIsSyncedIntoItsFolderBeforeAFileIsReplaced) {
  for (const JournaledRun& run : JournaledRuns()) {
    SCOPED_TRACE(run.name);
    const Journal& journal = run.journal;
    const std::vector<bool> replaces = Replaces(journal);
    std::size_t made = 0;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      if (journal[i].op != FileOp::MakeFolder)
        continue;
      ++made;
      std::size_t until = i + 1;
      while (until < journal.size() && !replaces[until])
        ++until;
      const std::string folder = FolderHolding(journal[i].path);
      EXPECT_TRUE(SyncedBetween(journal, folder, i, until))
          << "'" << folder << "' not synced after " << Show(journal[i])
          << (until < journal.size() ? " and before " + Show(journal[until]) : "");
    }
    // Every game folder here is new to the program: the backup is made.
    if (run.completed) {
      EXPECT_GT(made, 0u) << "no folder made";
    }
  }
}

TEST(RunDurability, DataFilesAreOnlyReadAndReplacedAndOnlyTemporariesRemoved) {
  for (const JournaledRun& run : JournaledRuns()) {
    SCOPED_TRACE(run.name);
    const Journal& journal = run.journal;
    // The data files: what the run reads, and what it renames its new versions over.
    std::vector<std::string> data = PathsOf(journal, FileOp::Open);
    for (const Operation& entry : journal) {
      if (entry.op == FileOp::Rename && !Contains(data, entry.target))
        data.push_back(entry.target);
    }
    ASSERT_FALSE(data.empty());
    // What the run makes: its temporary files, and the second names of the data files.
    std::vector<std::string> created = PathsOf(journal, FileOp::Create);
    ASSERT_FALSE(created.empty());
    for (const Operation& entry : journal) {
      if (entry.op == FileOp::Link)
        created.push_back(entry.target);
    }
    for (const Operation& entry : journal) {
      if (Contains(data, entry.path)) {
        // A second name leaves the file as it is.
        EXPECT_TRUE(entry.op == FileOp::Open || entry.op == FileOp::Read ||
                    entry.op == FileOp::Seek || entry.op == FileOp::Close ||
                    entry.op == FileOp::Link)
            << Show(entry) << ": a data file changed other than by a rename over it";
      }
      // Removed is only what stands where the run makes its own temporary files.
      if (entry.op == FileOp::Delete) {
        EXPECT_TRUE(Contains(created, entry.path)) << Show(entry) << ": not a temporary path";
      }
    }
    if (run.completed) {
      // Each new version replaces a data file from beside it, named with "~" in front.
      for (const Operation& entry : journal) {
        if (entry.op != FileOp::Rename)
          continue;
        const fs::path target = installation::PathOf(entry.target);
        // Appended, not "~" + name: g++ 12 at -O3 warns of a false overlap (-Wrestrict).
        std::string name = "~";
        name += installation::Utf8(target.filename());
        EXPECT_TRUE(
            Same(entry.path, installation::Utf8(target.parent_path() / installation::PathOf(name))))
            << Show(entry);
      }
    }
  }
}

// After a stop, each removal of one of the run's own temporary files failed in turn: the box
// says what stopped the run and then that this file could not be removed, and the file is the
// only one left behind.
TEST(RunCleanUp, ATemporaryThatCannotBeRemovedAfterAStopIsNamedInTheBox) {
  const std::vector<std::string> temporaries = TemporariesOf(installation::SampleGame());
  const Scenario stops[] = {
      {"RefusedData", RefusedGame(), nullptr},
      {"LastTemporaryPathTakenByAFolder", installation::SampleGame(),
       [](const std::vector<std::string>& temps) { fs::create_directory(temps.back()); }},
  };
  for (const Scenario& stop : stops) {
    SCOPED_TRACE(stop.name);
    // The stop on its own, and the removals of the run's own temporary files after it.
    std::string stopped;
    std::vector<std::pair<std::uint64_t, std::string>> own_removals; // count of Delete, path
    {
      installation::GameFolder folder(stop.game);
      if (stop.setup)
        stop.setup(temporaries);
      RecordingHost host;
      const Journal journal = RunJournaled(host);
      stopped = host.OnlyError();
      ASSERT_FALSE(stopped.empty());
      std::uint64_t removals = 0;
      std::vector<std::string> created;
      for (const Operation& entry : journal) {
        if (entry.op == FileOp::Create)
          created.push_back(entry.path);
        if (entry.op != FileOp::Delete)
          continue;
        ++removals;
        if (Contains(created, entry.path))
          own_removals.emplace_back(removals, entry.path);
      }
      ASSERT_FALSE(own_removals.empty()) << "the stop comes before any temporary file exists";
    }
    for (const auto& [nth, path] : own_removals) {
      SCOPED_TRACE("removal " + std::to_string(nth) + ", of " + path);
      installation::GameFolder folder(stop.game);
      if (stop.setup)
        stop.setup(temporaries);
      RecordingHost host;
      RunJournaled(host, nth);
      EXPECT_EQ(host.OnlyError(),
                stopped + messages::LeftBehind(InjectedFault(FileOp::Delete, path)));
      const std::vector<std::string> left = folder.Temporaries();
      EXPECT_TRUE(left.size() == 1 && Same(left.front(), path))
          << left.size() << " temporary files left";
      EXPECT_EQ(AsNow(stop.game), stop.game);
    }
  }
}

// The first replace fails, so that nothing is changed and every new version goes again; the
// removal of one of them fails too: the box says both.
TEST(RunCleanUp, ANewVersionThatCannotBeRemovedAfterTheFirstReplaceFailsIsNamedInTheBox) {
  const Game game = installation::SampleGame();
  std::uint64_t removals_before_replacing = 0, renames_before_replacing = 0;
  std::string first_renamed, first_replaced;
  {
    installation::GameFolder folder(game);
    RecordingHost host;
    const Journal journal = RunJournaled(host);
    ASSERT_TRUE(host.Closed());
    for (const Operation& entry : journal) {
      if (entry.op == FileOp::Rename && !InBackup(entry.path)) {
        first_renamed = entry.path;
        first_replaced = entry.target;
        break;
      }
      removals_before_replacing += entry.op == FileOp::Delete;
      renames_before_replacing += entry.op == FileOp::Rename; // into the backup
    }
  }
  installation::GameFolder folder(game);
  faults::Reset();
  faults::FailNth(FileOp::Rename, renames_before_replacing + 1);
  // The first removal after the failed rename: of the first new version.
  faults::AlsoFailNth(FileOp::Delete, removals_before_replacing + 1);
  RecordingHost host;
  RandomizationRun(host, kSeed);
  faults::Reset();
  platform::FileError rename = InjectedFault(FileOp::Rename, first_renamed);
  rename.target = first_replaced;
  EXPECT_EQ(host.OnlyError(),
            messages::NothingChanged(rename) +
                messages::LeftBehind(InjectedFault(FileOp::Delete, first_renamed)));
  const std::vector<std::string> left = folder.Temporaries();
  EXPECT_TRUE(left.size() == 1 && Same(left.front(), first_renamed)) << left.size() << " left";
  EXPECT_EQ(AsNow(game), game);
}

// Stale files stand at every temporary path, and the removal of one of them fails: the run
// stops with a box naming it, does not try to remove it again, and leaves it as it was.
TEST(RunCleanUp, WhatCannotBeRemovedFromATemporaryPathIsLeftAlone) {
  const Game game = installation::SampleGame();
  const std::vector<std::string> temporaries = TemporariesOf(game);
  // The first removal at each temporary path, counted over all removals, with stale files at all.
  std::vector<std::uint64_t> first_removal(temporaries.size(), 0);
  {
    installation::GameFolder folder(game);
    PutStale(temporaries);
    RecordingHost host;
    const Journal journal = RunJournaled(host);
    ASSERT_TRUE(host.Closed());
    std::uint64_t removals = 0;
    for (const Operation& entry : journal) {
      if (entry.op != FileOp::Delete)
        continue;
      ++removals;
      for (std::size_t t = 0; t < temporaries.size(); ++t) {
        if (Same(entry.path, temporaries[t]) && first_removal[t] == 0)
          first_removal[t] = removals;
      }
    }
  }
  struct Way {
    const char* name;
    bool folder; // a folder stands there (no removal can take it); otherwise the removal fails
  };
  for (const Way way : {Way{"RemovalFails", false}, Way{"AFolderStandsThere", true}}) {
    for (std::size_t t = 0; t < temporaries.size(); ++t) {
      const std::string& blocked = temporaries[t];
      SCOPED_TRACE(std::string(way.name) + " at " + blocked);
      ASSERT_NE(first_removal[t], 0u) << "stale file never removed";
      installation::GameFolder folder(game);
      PutStale(temporaries);
      const std::string stale = ContentsOf(blocked).value_or("");
      const fs::path kept =
          way.folder ? installation::PathOf(blocked) / "inside.txt" : installation::PathOf(blocked);
      if (way.folder) {
        fs::remove(blocked);
        fs::create_directory(blocked);
        Put(installation::Utf8(kept), stale);
      }
      RecordingHost host;
      const Journal journal = RunJournaled(host, way.folder ? 0 : first_removal[t]);

      const std::string box = host.OnlyError();
      EXPECT_NE(box.find(blocked), std::string::npos) << box;
      EXPECT_NE(box.find("Nothing was changed"), std::string::npos) << box;
      EXPECT_EQ(AsNow(game), game);
      // Windows refuses a removal for a moment while a scanner holds the file, so a refused
      // removal is tried again at once: those tries are one removal.
      Journal tries = journal;
      tries.erase(std::unique(tries.begin(), tries.end()), tries.end());
      std::vector<Operation> at_blocked;
      std::copy_if(tries.begin(), tries.end(), std::back_inserter(at_blocked),
                   [&](const Operation& entry) { return Same(entry.path, blocked); });
      ASSERT_FALSE(at_blocked.empty());
      EXPECT_EQ(at_blocked.front().op, FileOp::Delete);
      EXPECT_EQ(at_blocked.size(), 1u) << "and then " << Show(at_blocked.back());
      EXPECT_EQ(ContentsOf(kept), stale);
      EXPECT_EQ(fs::is_directory(blocked), way.folder);
      // The other stale files: either the run got to them, and then nothing of them or of its
      // own files there is left, or it did not, and they are as they were.
      for (const std::string& other : temporaries) {
        if (Same(other, blocked))
          continue;
        const bool touched = std::any_of(journal.begin(), journal.end(),
                                         [&](const Operation& e) { return Same(e.path, other); });
        if (touched) {
          EXPECT_FALSE(fs::exists(other)) << other;
        } else {
          EXPECT_EQ(ContentsOf(other), "left by an earlier run in " + other);
        }
      }
    }
  }
}

} // namespace
