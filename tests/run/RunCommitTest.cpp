// Replacing the game's files all or nothing: what a run does when a replace fails midway, when
// putting back fails too, where the file system has no second names for files, and what it
// finds of a run that was ended.

#include "RecordingHost.h"

#include "Fixtures.h"
#include "GameView.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"

#include "platform/FileFaults.h"
#include "platform/System.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using installation::Files;
using platform::Fault;
using platform::FileOp;
using Journal = std::vector<faults::Operation>;

constexpr std::uint32_t kSeed = 2024;

bool Says(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool Same(const std::string& a, const std::string& b) {
  return installation::PathOf(a).lexically_normal() == installation::PathOf(b).lexically_normal();
}

bool IntoBackup(const faults::Operation& operation) {
  return installation::Utf8(*installation::PathOf(operation.target).begin()) ==
         installation::BackupFolder;
}

// A clean run's journal, and how many renames into the backup come before the first replace.
struct Clean {
  Journal journal;
  std::uint64_t renames_before_replacing = 0;
  std::vector<std::string> replaced; // in order
};
Clean CleanRun(const Files& game) {
  installation::GameFolder folder(game);
  faults::Reset();
  faults::StartJournal();
  RecordingHost host;
  RandomizationRun(host, kSeed);
  Clean clean{faults::Journal(), 0, {}};
  faults::Reset();
  EXPECT_TRUE(host.Closed());
  for (const faults::Operation& operation : clean.journal) {
    if (operation.op != FileOp::Rename)
      continue;
    if (IntoBackup(operation))
      clean.renames_before_replacing += clean.replaced.empty() ? 1 : 0;
    else
      clean.replaced.push_back(installation::GenericUtf8(installation::PathOf(operation.target)));
  }
  return clean;
}

// One run on game with faults armed by arm, journaled.
struct Faulted {
  RecordingHost host;
  Journal journal;
  Files after;
};
template <typename Arm> Faulted RunWith(installation::GameFolder& folder, Arm arm) {
  Faulted run;
  faults::Reset();
  faults::StartJournal();
  arm();
  RandomizationRun(run.host, kSeed);
  run.journal = faults::Journal();
  faults::Reset();
  run.after = folder.Now();
  return run;
}

// Every folder that received a rename is synced after the last rename into it; failed, the
// renames numbered in failed (counted from 1) left their folders as they were.
void ExpectFoldersSyncedAfterTheirLastRename(const Journal& journal,
                                             const std::vector<std::uint64_t>& failed) {
  std::uint64_t renames = 0;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (journal[i].op != FileOp::Rename ||
        std::find(failed.begin(), failed.end(), ++renames) != failed.end())
      continue;
    const std::string folder =
        installation::Utf8(installation::PathOf(journal[i].target).parent_path());
    bool later_rename = false, synced = false;
    for (std::size_t k = i + 1; k < journal.size(); ++k) {
      later_rename =
          later_rename ||
          (journal[k].op == FileOp::Rename &&
           Same(installation::Utf8(installation::PathOf(journal[k].target).parent_path()), folder));
      synced = synced || (journal[k].op == FileOp::Sync && Same(journal[k].path, folder));
    }
    EXPECT_TRUE(later_rename || synced) << "'" << folder << "' not synced after renaming "
                                        << journal[i].path << " to " << journal[i].target;
  }
}

TEST(RunCommit, AReplaceThatFailsMidwayPutsBackWhatWasReplaced) {
  const Files game = installation::SampleGame();
  const Clean clean = CleanRun(game);
  ASSERT_GE(clean.replaced.size(), 4u);
  for (std::uint64_t k = 2; k <= clean.replaced.size(); ++k) {
    SCOPED_TRACE("replace " + std::to_string(k) + " fails");
    installation::GameFolder folder(game);
    const Faulted run = RunWith(
        folder, [&] { faults::FailNth(FileOp::Rename, clean.renames_before_replacing + k); });
    const std::string box = run.host.OnlyError();
    EXPECT_TRUE(Says(box, "The files already replaced were put back: the game's files are as "
                          "they were."))
        << box;
    EXPECT_FALSE(run.host.Closed());
    EXPECT_EQ(installation::NotUnchangedButKept(game, run.after), std::vector<std::string>{});
    ExpectFoldersSyncedAfterTheirLastRename(run.journal, {clean.renames_before_replacing + k});
  }
}

// The game as the disk holds it before each rename of a run: what the game would load, should
// the run end there.
struct Watched {
  const installation::GameFolder* folder = nullptr;
  installation::Problems before;
  int states = 0;
  std::vector<std::string> regressions;
};
Watched* watched = nullptr;
void JudgeBeforeEachRename(FileOp op, std::string_view /*path*/) {
  if (op != FileOp::Rename || watched == nullptr)
    return;
  ++watched->states;
  for (std::string& regression :
       installation::Regressions(watched->before, installation::Check(watched->folder->Now())))
    watched->regressions.push_back(std::move(regression));
}

TEST(RunCommit, TheGameLoadsAtEveryRenameOfReplacingAndOfPuttingBack) {
  for (const Files& game : {installation::SampleGame(), installation::CommunityEdition()}) {
    const Clean clean = CleanRun(game);
    ASSERT_GE(clean.replaced.size(), 4u);
    // A replace fails, and everything before it is put back: of a table, of personalities.txt
    // after every table, of civilisation.txt after all the rest.
    for (std::uint64_t k = 2; k <= clean.replaced.size(); ++k) {
      SCOPED_TRACE("replace " + std::to_string(k) + " (" + clean.replaced[k - 1] + ") fails");
      installation::GameFolder folder(game);
      Watched watching{&folder, installation::Check(game), 0, {}};
      watched = &watching;
      const Faulted run = RunWith(folder, [&] {
        faults::FailNth(FileOp::Rename, clean.renames_before_replacing + k);
        faults::CallBeforeEach(JudgeBeforeEachRename);
      });
      watched = nullptr;
      EXPECT_TRUE(Says(run.host.OnlyError(), "put back")) << run.host.OnlyError();
      EXPECT_EQ(installation::NotUnchangedButKept(game, run.after), std::vector<std::string>{});
      // The renames into the backup, the k replaces tried and the k - 1 put back.
      EXPECT_EQ(watching.states, static_cast<int>(clean.renames_before_replacing + k + (k - 1)));
      EXPECT_EQ(watching.regressions, std::vector<std::string>{});
    }
  }
}

TEST(RunCommit, WhenPuttingBackFailsTooTheBoxSaysWhatIsNewAndTheNextRunRepairs) {
  const Files game = installation::SampleGame();
  const Files new_files = installation::Model(game, kSeed).files;
  const Clean clean = CleanRun(game);
  for (std::uint64_t k = 2; k <= clean.replaced.size(); ++k) {
    SCOPED_TRACE("replace " + std::to_string(k) + " fails, and putting back the one before it");
    installation::GameFolder folder(game);
    const std::uint64_t failing = clean.renames_before_replacing + k;
    const Faulted run = RunWith(folder, [&] {
      faults::FailNth(FileOp::Rename, failing);
      faults::AlsoFailNth(FileOp::Rename, failing + 1); // the first rename that puts back
    });
    const std::string box = run.host.OnlyError();
    EXPECT_TRUE(Says(box, "Putting back the files already replaced failed too")) << box;
    EXPECT_TRUE(Says(box, "Run Quilmarch again")) << box;
    EXPECT_TRUE(Says(box, "every file whose name begins with ~ under ctp2_data and Scenarios"))
        << box;
    EXPECT_FALSE(run.host.Closed());
    ExpectFoldersSyncedAfterTheirLastRename(run.journal, {failing, failing + 1});

    // The file replaced last before the failure is new, its old version under its old name,
    // and so are those replaced in the steps before its, which the game needs beside it; the
    // files after it are old, their new versions beside them; the others were put back.
    const auto step = [](const std::string& path) {
      return path.ends_with("gl_str.txt") ? 0 : path.ends_with("personalities.txt") ? 1 : 2;
    };
    Files expected = installation::Model(game, kSeed).files;
    for (std::size_t i = 0; i < clean.replaced.size(); ++i) {
      const std::string& path = clean.replaced[i];
      if (i + 2 == k || (i + 2 < k && step(path) < step(clean.replaced[k - 2]))) {
        expected[installation::OldOf(path)] = game.at(path);
        EXPECT_TRUE(Says(box, installation::Utf8(installation::PathOf(path).filename()))) << box;
      } else {
        expected[path] = game.at(path);
        if (i + 1 >= k)
          expected[installation::TempOf(path)] = new_files.at(path);
      }
    }
    EXPECT_EQ(installation::FirstDifference(run.after, expected), "");

    RecordingHost again;
    RandomizationRun(again, kSeed);
    EXPECT_TRUE(again.Closed());
    Files found = run.after;
    for (const std::string& temporary : installation::Temporaries(found))
      found.erase(temporary);
    EXPECT_EQ(installation::FirstDifference(folder.Now(), installation::Model(found, kSeed).files),
              "");
  }
}

TEST(RunCommit, WithoutSecondNamesForFilesCopiesStandInForTheOldVersions) {
  const Files game = installation::SampleGame();
  const Clean clean = CleanRun(game);
  const auto no_links = [] { faults::FailNth(FileOp::Link, 1, Fault::Unsupported, 1000); };
  {
    installation::GameFolder folder(game);
    const Faulted run = RunWith(folder, no_links);
    EXPECT_TRUE(run.host.Closed()) << run.host.OnlyError();
    EXPECT_EQ(installation::FirstDifference(run.after, installation::Model(game, kSeed).files), "");
    const auto copied = std::count_if(run.journal.begin(), run.journal.end(), [](const auto& op) {
      return op.op == FileOp::Create &&
             installation::Utf8(installation::PathOf(op.path).filename()).starts_with("~old-");
    });
    EXPECT_EQ(static_cast<std::size_t>(copied), clean.replaced.size());
  }
  // A replace fails midway: the copies are put back, each on the disk before it is, and each
  // with the permissions the file had (POSIX: the copy is a file of its own, made anew).
  installation::GameFolder folder(game);
  const bool posix = platform::ThisSystem != platform::System::Windows;
  const fs::perms modes[] = {fs::perms::owner_read | fs::perms::owner_write,
                             fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read};
  const auto mode = [](const std::string& path) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%03o",
                  static_cast<unsigned>(fs::status(path).permissions()));
    return std::string(octal);
  };
  std::vector<std::string> before;
  for (std::size_t i = 0; i < clean.replaced.size(); ++i) {
    if (posix)
      fs::permissions(clean.replaced[i], modes[i % 2]);
    before.push_back(mode(clean.replaced[i]));
  }
  const Faulted run = RunWith(folder, [&] {
    no_links();
    faults::AlsoFailNth(FileOp::Rename, clean.renames_before_replacing + 3);
  });
  EXPECT_TRUE(Says(run.host.OnlyError(), "the game's files are as they were"))
      << run.host.OnlyError();
  EXPECT_EQ(installation::NotUnchangedButKept(game, run.after), std::vector<std::string>{});
  for (std::size_t i = 0; i < clean.replaced.size(); ++i)
    EXPECT_EQ(mode(clean.replaced[i]), before[i]) << clean.replaced[i];
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string old_name = installation::OldOf(clean.replaced[i]);
    const auto put_back = std::find_if(run.journal.begin(), run.journal.end(), [&](const auto& op) {
      return op.op == FileOp::Rename && Same(op.path, old_name);
    });
    ASSERT_NE(put_back, run.journal.end()) << old_name << " not put back";
    const bool synced = std::any_of(run.journal.begin(), put_back, [&](const auto& op) {
      return op.op == FileOp::Sync && Same(op.path, old_name);
    });
    EXPECT_TRUE(synced) << old_name << " put back before it was on the disk";
  }
}

TEST(RunCommit, OldNamesLeftByAnEndedRunAreTakenAnew) {
  const Files game = installation::SampleGame();
  const Clean clean = CleanRun(game);
  Files with_stale = game;
  for (const std::string& path : clean.replaced)
    with_stale[installation::OldOf(path)] = "half of an old version, left by a run that was ended";
  installation::GameFolder folder(with_stale);
  RecordingHost host;
  RandomizationRun(host, kSeed);
  EXPECT_TRUE(host.Closed()) << host.OnlyError();
  EXPECT_EQ(installation::FirstDifference(folder.Now(), installation::Model(game, kSeed).files),
            "");
}

TEST(RunLock, ASecondCopyChangesNothingAndOneWithoutLocksGoesOn) {
  const Files game = installation::SampleGame();
  {
    installation::GameFolder folder(game);
    const Faulted run = RunWith(folder, [] { faults::FailNth(FileOp::Lock, 1, Fault::Taken); });
    const std::string box = run.host.OnlyError();
    EXPECT_TRUE(Says(box, "Quilmarch is already changing this game's files")) << box;
    EXPECT_TRUE(Says(box, "Wait until it is done")) << box;
    EXPECT_EQ(installation::NotUnchanged(game, run.after), std::vector<std::string>{});
  }
  installation::GameFolder folder(game);
  const Faulted run = RunWith(folder, [] { faults::FailNth(FileOp::Lock, 1, Fault::Unsupported); });
  EXPECT_TRUE(run.host.Closed()) << run.host.OnlyError();
  EXPECT_EQ(installation::FirstDifference(run.after, installation::Model(game, kSeed).files), "");
}

} // namespace
