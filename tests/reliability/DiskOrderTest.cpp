// The run's way to the disk as the system saw it: the run's process traced, its system calls
// decoded, every descriptor and path followed to the file or folder it named. Each new version
// that replaces a data file was synced through a descriptor of its own after its last write
// and before its rename, and each folder that received one was synced through a descriptor of
// the folder after its last rename; nothing was removed before that sync, and each folder the
// run made was synced into the folder holding it before the first file was replaced. The file
// layer's journal (tests/run/RunDurabilityTest.cpp) shows what the run asked its file layer
// for; this shows what reached the system.

#include "DiskOrder.h"
#include "ChildProcess.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace reliability {
namespace {

using installation::Files;

constexpr std::uint32_t Seed = 8128;

struct Game {
  const char* name;
  Files files;
  // Applied to the written folder before the run.
  std::function<void(const fs::path& game, const std::vector<std::string>& written)> setup;
};

std::vector<Game> Games() {
  return {
      {"SampleGame", installation::SampleGame(), nullptr},
      {"CommunityEdition", installation::CommunityEdition(), nullptr},
      // Files of many blocks: the last write of a new version is long after its first.
      {"LargeOriginalRelease", installation::Enlarged(installation::OriginalRelease(), 256 << 10),
       nullptr},
      {"StaleTemporaryFiles", installation::SampleGame(),
       [](const fs::path& game, const std::vector<std::string>& written) {
         for (const std::string& path : written)
           std::ofstream(game / installation::TempOf(path), std::ios::binary)
               << "half a line of an earlier r";
       }},
  };
}

// Where a data file's replace comes when what is named goes first: the tables, then
// personalities.txt, then civilisation.txt.
int NamedFirst(const std::string& path) {
  return path.ends_with("gl_str.txt") ? 0 : path.ends_with("personalities.txt") ? 1 : 2;
}

// The problems with the paths in them relative to the game folder.
std::vector<std::string> InGame(std::vector<std::string> problems, const fs::path& root) {
  const std::string prefix = root.string() + "/";
  for (std::string& problem : problems) {
    for (std::size_t at = problem.find(prefix); at != std::string::npos; at = problem.find(prefix))
      problem.erase(at, prefix.size());
  }
  return problems;
}

// A completed run of a game, traced, with the calls' paths in the game folder.
struct TracedRun {
  installation::Result model;
  ChildOutcome run;
  fs::path root; // the game folder as the system resolves it: the child names what it works on so

  // The path in the game folder of a call's operand of role; empty when it has none.
  std::string InGame(const TracedCall& call, Role role) const {
    const Operand* operand = call.With(role);
    return operand ? fs::path(operand->path).lexically_relative(root).generic_string() : "";
  }
  bool Written(const std::string& path) const {
    return std::find(model.written.begin(), model.written.end(), path) != model.written.end();
  }
  // The calls that gave a data file a new version.
  Judged OverADataFile() const {
    return [this](const TracedCall& call) { return Written(InGame(call, Role::NewName)); };
  }
  // Those, and the calls that gave a copy of an original its name in the backup: the copies
  // must not be lost either, once the files are replaced.
  Judged KeptOrReplaced() const {
    return [this](const TracedCall& call) {
      const std::string path = InGame(call, Role::NewName);
      return Written(path) ||
             std::any_of(model.written.begin(), model.written.end(), [&](const std::string& file) {
               return installation::BackupOf(file) == path;
             });
    };
  }
};

// A fresh folder of the game, the run traced on it. Fails the test (and returns nothing) unless
// the run completed as the model says it does.
std::optional<TracedRun> Traced(const Game& game, const ChildOptions& more = {}) {
  TracedRun traced;
  traced.model = installation::Model(game.files, Seed);
  EXPECT_EQ(traced.model.outcome, installation::Outcome::Completed);
  installation::ScratchFolder folder;
  installation::Write(game.files, folder.Path());
  if (game.setup)
    game.setup(folder.Path(), traced.model.written);
  ChildOptions options = more;
  options.args.insert(options.args.begin(),
                      {QUILMARCH_RUN_CHILD, folder.Path().string(), std::to_string(Seed)});
  options.decode = true;
  traced.run = RunChildProcess(options);
  traced.root = fs::canonical(folder.Path());
  const std::string difference =
      installation::FirstDifference(installation::Read(folder.Path()), traced.model.files);
  EXPECT_EQ(traced.run.failure, "") << "tracing the run failed";
  EXPECT_TRUE(traced.run.exited && traced.run.exit_code == 0) << traced.run.output;
  EXPECT_EQ(difference, "");
  if (!traced.run.failure.empty() || !traced.run.exited || traced.run.exit_code != 0 ||
      !difference.empty())
    return std::nullopt;
  return traced;
}

TEST(DiskOrder, EachNewVersionIsSyncedBeforeItsRenameAndEachFolderAfterItsLastRename) {
  for (const Game& each : Games()) {
    SCOPED_TRACE(each.name);
    const std::optional<TracedRun> traced = Traced(each);
    ASSERT_TRUE(traced);
    const std::vector<TracedCall>& calls = traced->run.calls;
    const Judged over_a_data_file = traced->OverADataFile();
    std::vector<std::string> replaced;
    for (const TracedCall& call : calls) {
      if (call.Succeeded() && over_a_data_file(call))
        replaced.push_back(traced->InGame(call, Role::NewName));
    }
    EXPECT_EQ(replaced, traced->model.written)
        << "each data file is replaced once, in the run's order";
    // Each new version was written by the run: the judges have its writes to go by.
    for (auto call = calls.begin(); call != calls.end(); ++call) {
      const Operand* source = call->With(Role::Source);
      if (!call->Succeeded() || !over_a_data_file(*call) || source == nullptr)
        continue;
      EXPECT_TRUE(std::any_of(calls.begin(), call,
                              [&](const TracedCall& earlier) {
                                const Operand* changed = earlier.With(Role::Changes);
                                return changed && changed->file && changed->file == source->file;
                              }))
          << Show(*call) << ": no write to it seen";
    }
    EXPECT_EQ(InGame(NamedBeforeSynced(calls, traced->KeptOrReplaced()), traced->root),
              std::vector<std::string>{});
    EXPECT_EQ(InGame(FoldersNotSyncedAfterNewNames(calls, traced->KeptOrReplaced()), traced->root),
              std::vector<std::string>{});
    // After a power cut the game loads whatever the disk kept: each step's folders synced
    // before the next step's first rename.
    const Step step = [&](const TracedCall& call) {
      return over_a_data_file(call) ? NamedFirst(traced->InGame(call, Role::NewName)) : -1;
    };
    EXPECT_EQ(InGame(StepsNotSyncedInOrder(calls, step), traced->root), std::vector<std::string>{});
  }
}

// The second names of the replaced files (or the copies standing in for them) are removed only
// once the replaces' names are on the disk; every folder the run makes in the backup is in its
// folder for good before the first file is replaced. So also where the system cannot rename
// without replacing, and the copies take their names in the backup as second names instead.
TEST(DiskOrder, NothingIsRemovedBeforeTheReplacesAreOnTheDiskNorReplacedBeforeNewFoldersAre) {
  struct Way {
    const char* name;
    ChildOptions options;
    bool named_by_links; // the copies in the backup are named by a second name, not a rename
  };
  ChildOptions copies;
  copies.args = {"link", "1", "unsupported"};
  ChildOptions refused, missing;
  refused.refuse_renaming_without_replacing = EINVAL;
  missing.refuse_renaming_without_replacing = ENOSYS;
  const Way ways[] = {
      {"SecondNames", {}, false},
      {"CopiesForSecondNames", copies, false},
      {"RenamingWithoutReplacingRefused", refused, true},
      {"RenamingWithoutReplacingMissing", missing, true},
  };
  for (const Way& way : ways) {
    for (const Game& each : Games()) {
      SCOPED_TRACE(std::string(way.name) + ", " + each.name);
      const std::optional<TracedRun> traced = Traced(each, way.options);
      ASSERT_TRUE(traced);
      const std::vector<TracedCall>& calls = traced->run.calls;
      const Judged over_a_data_file = traced->OverADataFile();
      EXPECT_EQ(InGame(RemovedBeforeFoldersSynced(calls, over_a_data_file), traced->root),
                std::vector<std::string>{});
      EXPECT_EQ(InGame(NewFoldersNotSynced(calls, over_a_data_file), traced->root),
                std::vector<std::string>{});
      EXPECT_EQ(InGame(NamedBeforeSynced(calls, traced->KeptOrReplaced()), traced->root),
                std::vector<std::string>{});
      EXPECT_EQ(
          InGame(FoldersNotSyncedAfterNewNames(calls, traced->KeptOrReplaced()), traced->root),
          std::vector<std::string>{});
      // What the judges went by: each replaced file's second name removed after its replace,
      // each folder of each copy made, each copy named the way the system allows.
      std::vector<std::string> removed, made, linked;
      for (const TracedCall& call : calls) {
        if (!call.Succeeded())
          continue;
        if (call.With(Role::Removes))
          removed.push_back(traced->InGame(call, Role::Removes));
        if (call.makes == Makes::Folder)
          made.push_back(traced->InGame(call, Role::NewName));
        if (call.makes == Makes::Nothing && call.With(Role::Source) &&
            std::string_view(call.name).starts_with("link"))
          linked.push_back(traced->InGame(call, Role::NewName));
      }
      const auto has = [](const std::vector<std::string>& paths, const std::string& path) {
        return std::find(paths.begin(), paths.end(), path) != paths.end();
      };
      for (const std::string& path : traced->model.written) {
        EXPECT_TRUE(has(removed, installation::OldOf(path))) << installation::OldOf(path);
        const fs::path copy = installation::BackupOf(path);
        for (fs::path folder = copy.parent_path(); !folder.empty(); folder = folder.parent_path())
          EXPECT_TRUE(has(made, folder.generic_string())) << folder << " not made";
        EXPECT_EQ(has(linked, copy.generic_string()), way.named_by_links) << copy;
      }
    }
  }
}

// A replace fails midway, and the files already replaced are put back: by renaming their old
// versions' second names over them, or, on a file system without second names for files, the
// copies that stood in, each synced before it is renamed. Each folder that received one is
// synced after its last rename.
TEST(DiskOrder, WhatIsPutBackIsOnTheDiskAndSoAreTheNamesOfItsFolders) {
  const Files game = installation::SampleGame();
  const installation::Result model = installation::Model(game, Seed);
  ASSERT_EQ(model.outcome, installation::Outcome::Completed);
  // Renames into the backup come first, one a file; then the replaces. The third replace (a
  // table) fails, or the last (civilisation.txt), which puts back every step before it.
  for (const std::size_t failing_replace : {std::size_t{3}, model.written.size()})
    for (const bool links : {true, false}) {
      SCOPED_TRACE(links ? "second names" : "copies for second names");
      SCOPED_TRACE("replace " + std::to_string(failing_replace) + " fails");
      const std::string failing = std::to_string(model.written.size() + failing_replace);
      installation::ScratchFolder folder;
      installation::Write(game, folder.Path());
      ChildOptions options;
      options.args = {QUILMARCH_RUN_CHILD,
                      folder.Path().string(),
                      std::to_string(Seed),
                      "rename",
                      failing,
                      "fail"};
      if (!links)
        options.args.insert(options.args.end(), {"link", "1", "unsupported"});
      options.decode = true;
      const ChildOutcome run = RunChildProcess(options);
      ASSERT_EQ(run.failure, "") << "tracing the run failed";
      ASSERT_EQ(run.exit_code, 1) << run.output;
      ASSERT_NE(run.output.find("put back"), std::string::npos) << run.output;

      const fs::path root = fs::canonical(folder.Path());
      const Judged put_back = [&](const TracedCall& call) {
        const Operand* name = call.With(Role::NewName);
        const Operand* source = call.With(Role::Source);
        if (!name || !source)
          return false;
        const std::string path = fs::path(name->path).lexically_relative(root).generic_string();
        return installation::OldOf(path) ==
               fs::path(source->path).lexically_relative(root).generic_string();
      };
      std::size_t renames = 0;
      for (const TracedCall& call : run.calls)
        renames += call.Succeeded() && put_back(call) ? 1 : 0;
      EXPECT_EQ(renames, failing_replace - 1)
          << "the files replaced before the failure are put back";
      EXPECT_EQ(InGame(NamedBeforeSynced(run.calls, put_back), root), std::vector<std::string>{});
      EXPECT_EQ(InGame(FoldersNotSyncedAfterNewNames(run.calls, put_back), root),
                std::vector<std::string>{});
      // What is left beside the files put back goes only once they are back for good.
      EXPECT_EQ(InGame(RemovedBeforeFoldersSynced(run.calls, put_back), root),
                std::vector<std::string>{});
      // Putting back goes the other way, step by step.
      const Step step = [&](const TracedCall& call) {
        if (!put_back(call))
          return -1;
        return 2 - NamedFirst(fs::path(call.With(Role::NewName)->path).filename().string());
      };
      EXPECT_EQ(InGame(StepsNotSyncedInOrder(run.calls, step), root), std::vector<std::string>{});
    }
}

// A restore on a game that a run changed: each original that goes back is synced through a
// descriptor of its own before its rename over the game's file, in the order civilisation.txt,
// personalities.txt, then the tables, each folder that received one is synced after, and only
// then do the second names go.
TEST(DiskOrder, EachOriginalPutBackIsSyncedBeforeItsRenameAndItsFolderAfter) {
  for (const Game& each : Games()) {
    if (each.setup)
      continue;
    SCOPED_TRACE(each.name);
    const installation::Result model = installation::Model(each.files, Seed);
    ASSERT_EQ(model.outcome, installation::Outcome::Completed);
    installation::ScratchFolder folder;
    installation::Write(model.files, folder.Path());
    ChildOptions options;
    options.args = {QUILMARCH_RUN_CHILD, folder.Path().string(), "restore"};
    options.decode = true;
    const ChildOutcome restore = RunChildProcess(options);
    ASSERT_EQ(restore.failure, "") << "tracing the restore failed";
    ASSERT_TRUE(restore.exited && restore.exit_code == 0) << restore.output;

    const fs::path root = fs::canonical(folder.Path());
    const Judged over_a_data_file = [&](const TracedCall& call) {
      const Operand* name = call.With(Role::NewName);
      const std::string path =
          name ? fs::path(name->path).lexically_relative(root).generic_string() : "";
      return std::find(model.written.begin(), model.written.end(), path) != model.written.end();
    };
    std::vector<std::string> put_back;
    for (const TracedCall& call : restore.calls) {
      if (call.Succeeded() && over_a_data_file(call))
        put_back.push_back(
            fs::path(call.With(Role::NewName)->path).lexically_relative(root).generic_string());
    }
    // The run's steps the other way: civilisation.txt, personalities.txt, then the tables.
    std::vector<std::string> order = {installation::CivilisationPath,
                                      installation::PersonalitiesPath};
    for (const std::string& path : model.written)
      if (path.ends_with("gl_str.txt"))
        order.push_back(path);
    EXPECT_EQ(put_back, order) << "each file goes back once, civilisation.txt first";
    EXPECT_EQ(InGame(NamedBeforeSynced(restore.calls, over_a_data_file), root),
              std::vector<std::string>{});
    EXPECT_EQ(InGame(FoldersNotSyncedAfterNewNames(restore.calls, over_a_data_file), root),
              std::vector<std::string>{});
    // Each step's folder on the disk before the next step: civilisation.txt's before
    // personalities.txt goes back, personalities.txt's before the first table does.
    std::vector<std::size_t> renames;
    for (std::size_t i = 0; i < restore.calls.size(); ++i) {
      if (restore.calls[i].Succeeded() && over_a_data_file(restore.calls[i]))
        renames.push_back(i);
    }
    ASSERT_EQ(renames.size(), order.size());
    for (std::size_t step = 0; step < 2; ++step) {
      const std::string folder =
          (root / fs::path(order[step]).parent_path()).lexically_normal().string();
      const bool synced =
          std::any_of(restore.calls.begin() + static_cast<std::ptrdiff_t>(renames[step]),
                      restore.calls.begin() + static_cast<std::ptrdiff_t>(renames[step + 1]),
                      [&](const TracedCall& call) {
                        const Operand* synced_one = call.With(Role::Syncs);
                        return call.Succeeded() && synced_one &&
                               fs::path(synced_one->path).lexically_normal().string() == folder;
                      });
      EXPECT_TRUE(synced) << folder << " is not synced before " << order[step + 1] << " goes back";
    }
    // The second names of the files put back go only once the renames are on the disk.
    EXPECT_EQ(InGame(RemovedBeforeFoldersSynced(restore.calls, over_a_data_file), root),
              std::vector<std::string>{});
  }
}

// The judges on traces made by hand: what the runs above cannot show, such as a sync the
// system refused.
TracedCall Call(const char* name, std::vector<Operand> operands, std::int64_t result = 0) {
  TracedCall call;
  call.name = name;
  call.operands = std::move(operands);
  call.result = result;
  call.finished = true;
  return call;
}
constexpr FileIdentity NewVersion{1, 10}, OtherFile{1, 11}, DataFile{1, 12}, Folder{1, 20},
    OtherFolder{1, 21}, NewFolder{1, 22}, Parent{1, 23};
Operand On(Role role, FileIdentity file) {
  return {role, 3, "/game/~gl_str.txt", file, std::nullopt};
}
TracedCall Write(FileIdentity file) {
  return Call("write", {On(Role::Changes, file)});
}
TracedCall Sync(FileIdentity file, std::int64_t result = 0) {
  return Call("fsync", {On(Role::Syncs, file)}, result);
}
TracedCall Rename(std::int64_t result = 0, FileIdentity folder = Folder) {
  return Call("rename",
              {{Role::Source, -1, "/game/~gl_str.txt", NewVersion, folder},
               {Role::NewName, -1, "/game/gl_str.txt", DataFile, folder}},
              result);
}
// The second name of the data file, removed.
TracedCall Remove(std::int64_t result = 0) {
  return Call("unlink", {{Role::Removes, -1, "/game/~old-gl_str.txt", DataFile, Folder}}, result);
}
TracedCall MakeFolder(std::int64_t result = 0) {
  TracedCall call =
      Call("mkdir", {{Role::NewName, -1, "/game/backup", std::nullopt, Parent}}, result);
  call.makes = Makes::Folder;
  return call;
}

// What a judge says of a trace.
enum class Verdict {
  Kept,    // nothing is lost
  Lost,    // something can be lost
  Nothing, // nothing to judge
};
Verdict Of(const std::vector<std::string>& problems) {
  if (problems == std::vector<std::string>{NothingToJudge})
    return Verdict::Nothing;
  return problems.empty() ? Verdict::Kept : Verdict::Lost;
}

const Judged Every = [](const TracedCall&) { return true; };
const Judged None = [](const TracedCall&) { return false; };

TEST(DiskOrder, TheJudgesSeeEachWayANewNameCanBeLost) {
  struct Case {
    const char* name;
    std::vector<TracedCall> calls;
    Verdict file, folder; // what the new name shows, and the new name itself
  };
  const Case cases[] = {
      {"SyncedThenRenamedThenFolderSynced",
       {Write(NewVersion), Sync(NewVersion), Rename(), Sync(Folder)},
       Verdict::Kept,
       Verdict::Kept},
      {"WrittenAgainAfterItsSync",
       {Write(NewVersion), Sync(NewVersion), Write(NewVersion), Rename(), Sync(Folder)},
       Verdict::Lost,
       Verdict::Kept},
      {"NeverSynced", {Write(NewVersion), Rename(), Sync(Folder)}, Verdict::Lost, Verdict::Kept},
      {"TheSystemRefusedTheSync",
       {Write(NewVersion), Sync(NewVersion, -5), Rename(), Sync(Folder)},
       Verdict::Lost,
       Verdict::Kept},
      {"AnotherFileSynced",
       {Write(NewVersion), Sync(OtherFile), Rename(), Sync(Folder)},
       Verdict::Lost,
       Verdict::Kept},
      {"FolderSyncedBeforeTheRename",
       {Write(NewVersion), Sync(NewVersion), Sync(Folder), Rename()},
       Verdict::Kept,
       Verdict::Lost},
      {"FolderSyncRefused",
       {Write(NewVersion), Sync(NewVersion), Rename(), Sync(Folder, -5)},
       Verdict::Kept,
       Verdict::Lost},
      {"AFailedRenameGivesNoNewName",
       {Write(NewVersion), Rename(-2)},
       Verdict::Nothing,
       Verdict::Nothing},
      {"AFileNeverChangedNeedsNoSyncItsNewNameDoes", {Rename()}, Verdict::Kept, Verdict::Lost},
      {"ALaterRenameIntoTheFolderNeedsAnotherSync",
       {Write(NewVersion), Sync(NewVersion), Rename(), Sync(Folder), Write(NewVersion),
        Sync(NewVersion), Rename()},
       Verdict::Kept,
       Verdict::Lost},
      {"NoCallsAtAll", {}, Verdict::Nothing, Verdict::Nothing},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(Of(NamedBeforeSynced(each.calls, Every)), each.file);
    EXPECT_EQ(Of(FoldersNotSyncedAfterNewNames(each.calls, Every)), each.folder);
    // Nothing judged: nothing to judge, which a judge does not take for nothing lost.
    EXPECT_EQ(Of(NamedBeforeSynced(each.calls, None)), Verdict::Nothing);
    EXPECT_EQ(Of(FoldersNotSyncedAfterNewNames(each.calls, None)), Verdict::Nothing);
  }
}

// A trace made by hand, and what one judge must say of it.
struct JudgedTrace {
  const char* name;
  std::vector<TracedCall> calls;
  Verdict verdict;
};

TEST(DiskOrder, TheJudgesSeeARemovalThatCanLoseANewName) {
  const JudgedTrace cases[] = {
      {"RemovedAfterTheFolderSync", {Rename(), Sync(Folder), Remove()}, Verdict::Kept},
      {"RemovedBeforeTheFolderSync", {Rename(), Remove(), Sync(Folder)}, Verdict::Lost},
      {"NoFolderSync", {Rename(), Remove()}, Verdict::Lost},
      {"FolderSyncRefused", {Rename(), Sync(Folder, -5), Remove()}, Verdict::Lost},
      {"AnotherFolderSynced", {Rename(), Sync(OtherFolder), Remove()}, Verdict::Lost},
      {"FolderSyncedOnlyBeforeTheRename", {Sync(Folder), Rename(), Remove()}, Verdict::Lost},
      // Each rename before the removal: the one into the other folder too.
      {"ARenameIntoAnotherFolderNotSynced",
       {Rename(), Sync(Folder), Rename(0, OtherFolder), Remove(), Sync(OtherFolder)},
       Verdict::Lost},
      {"EveryFolderSynced",
       {Rename(), Rename(0, OtherFolder), Sync(OtherFolder), Sync(Folder), Remove()},
       Verdict::Kept},
      {"RemovedBeforeAnyNewName", {Remove(), Rename(), Sync(Folder)}, Verdict::Nothing},
      {"AFailedRemovalRemovesNothing", {Rename(), Remove(-2), Sync(Folder)}, Verdict::Nothing},
      {"AFailedRenameGivesNoNewName", {Rename(-2), Remove()}, Verdict::Nothing},
  };
  for (const JudgedTrace& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(Of(RemovedBeforeFoldersSynced(each.calls, Every)), each.verdict);
    EXPECT_EQ(Of(RemovedBeforeFoldersSynced(each.calls, None)), Verdict::Nothing);
  }
}

TEST(DiskOrder, TheJudgesSeeANewFolderThatCanBeLost) {
  // Relied on: the rename over the data file.
  const Judged replaces = [](const TracedCall& call) { return call.With(Role::Source) != nullptr; };
  const JudgedTrace cases[] = {
      {"ParentSyncedBeforeTheReplace", {MakeFolder(), Sync(Parent), Rename()}, Verdict::Kept},
      {"ParentSyncedAndNothingReliedOn", {MakeFolder(), Sync(Parent)}, Verdict::Kept},
      {"ParentNeverSynced", {MakeFolder(), Rename(), Sync(Folder)}, Verdict::Lost},
      {"ParentSyncedOnlyAfterTheReplace", {MakeFolder(), Rename(), Sync(Parent)}, Verdict::Lost},
      {"ParentSyncedOnlyBeforeTheFolderWasMade",
       {Sync(Parent), MakeFolder(), Rename()},
       Verdict::Lost},
      {"TheNewFolderSyncedNotItsParent", {MakeFolder(), Sync(NewFolder), Rename()}, Verdict::Lost},
      {"ParentSyncRefused", {MakeFolder(), Sync(Parent, -5), Rename()}, Verdict::Lost},
      {"ParentNeverSyncedAndNothingReliedOn", {MakeFolder()}, Verdict::Lost},
      // A replace that failed relies on nothing.
      {"ParentSyncedAfterAFailedReplace",
       {MakeFolder(), Rename(-2), Sync(Parent), Rename()},
       Verdict::Kept},
      {"AFailedMakeFolderMakesNothing", {MakeFolder(-17), Rename()}, Verdict::Nothing},
      {"NoFolderMade", {Rename(), Sync(Folder)}, Verdict::Nothing},
  };
  for (const JudgedTrace& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(Of(NewFoldersNotSynced(each.calls, replaces)), each.verdict);
  }
}

TEST(DiskOrder, TheStepsJudgeSeesAStepRenamedBeforeTheFoldersBeforeItWereSynced) {
  constexpr FileIdentity TableFolder{1, 30}, OtherFolder{1, 31};
  const auto rename_in = [](FileIdentity folder, const char* name, std::int64_t result = 0) {
    return Call("rename",
                {{Role::Source, -1, "/game/~x", NewVersion, folder},
                 {Role::NewName, -1, name, DataFile, folder}},
                result);
  };
  const auto table = [&](std::int64_t result = 0) {
    return rename_in(TableFolder, "/game/gl_str.txt", result);
  };
  const auto civilisation = [&] { return rename_in(OtherFolder, "/game/civilisation.txt"); };
  struct Case {
    const char* name;
    std::vector<TracedCall> calls;
    bool out_of_order;
  };
  const Case cases[] = {
      {"SyncedBetween", {table(), Sync(TableFolder), civilisation(), Sync(OtherFolder)}, false},
      {"NoSyncBetween", {table(), civilisation(), Sync(TableFolder), Sync(OtherFolder)}, true},
      {"TheWrongFolderSynced", {table(), Sync(OtherFolder), civilisation()}, true},
      {"TheSyncRefused", {table(), Sync(TableFolder, -5), civilisation()}, true},
      {"ARenameAfterTheSync", {table(), Sync(TableFolder), table(), civilisation()}, true},
      {"OneStepNeedsNoSyncWithin", {table(), table(), Sync(TableFolder)}, false},
      {"AFailedRenameNeedsNone", {table(-2), civilisation()}, false},
      {"TheLaterStepFirst", {civilisation(), Sync(OtherFolder), table()}, true},
  };
  const Step step = [](const TracedCall& call) {
    return call.With(Role::NewName)->path.ends_with("gl_str.txt") ? 0 : 1;
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(!StepsNotSyncedInOrder(each.calls, step).empty(), each.out_of_order);
  }
}

} // namespace
} // namespace reliability
