// The run's way to the disk as the system saw it: the run's process traced, its system calls
// decoded, every descriptor and path followed to the file or folder it named. Each new version
// that replaces a data file was synced through a descriptor of its own after its last write
// and before its rename, and each folder that received one was synced through a descriptor of
// the folder after its last rename. The file layer's journal (tests/run/RunDurabilityTest.cpp)
// shows what the run asked its file layer for; this shows what reached the system.

#include "DiskOrder.h"
#include "ChildProcess.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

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

TEST(DiskOrder, EachNewVersionIsSyncedBeforeItsRenameAndEachFolderAfterItsLastRename) {
  for (const Game& each : Games()) {
    SCOPED_TRACE(each.name);
    const installation::Result model = installation::Model(each.files, Seed);
    ASSERT_EQ(model.outcome, installation::Outcome::Completed);
    installation::ScratchFolder folder;
    installation::Write(each.files, folder.Path());
    if (each.setup)
      each.setup(folder.Path(), model.written);

    ChildOptions options;
    options.args = {QUILMARCH_RUN_CHILD, folder.Path().string(), std::to_string(Seed)};
    options.decode = true;
    const ChildOutcome run = RunChildProcess(options);
    ASSERT_EQ(run.failure, "") << "tracing the run failed";
    ASSERT_TRUE(run.exited && run.exit_code == 0) << run.output;
    EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Path()), model.files), "");

    // The child names what it works on as the system resolves it: from the real folder.
    const fs::path root = fs::canonical(folder.Path());
    const auto game_path = [&](const TracedCall& call) {
      const Operand* name = call.With(Role::NewName);
      return name ? fs::path(name->path).lexically_relative(root).generic_string() : "";
    };
    const Judged over_a_data_file = [&](const TracedCall& call) {
      const std::string path = game_path(call);
      return std::find(model.written.begin(), model.written.end(), path) != model.written.end();
    };
    // The copies of the originals must not be lost either, once the files are replaced.
    const Judged kept_or_replaced = [&](const TracedCall& call) {
      const std::string path = game_path(call);
      return over_a_data_file(call) ||
             std::any_of(model.written.begin(), model.written.end(), [&](const std::string& file) {
               return installation::BackupOf(file) == path;
             });
    };
    std::vector<std::string> replaced;
    for (const TracedCall& call : run.calls) {
      if (call.Succeeded() && over_a_data_file(call))
        replaced.push_back(game_path(call));
    }
    EXPECT_EQ(replaced, model.written) << "each data file is replaced once, in the run's order";
    // Each new version was written by the run: the judges have its writes to go by.
    for (auto call = run.calls.begin(); call != run.calls.end(); ++call) {
      const Operand* source = call->With(Role::Source);
      if (!call->Succeeded() || !over_a_data_file(*call) || source == nullptr)
        continue;
      EXPECT_TRUE(std::any_of(run.calls.begin(), call,
                              [&](const TracedCall& earlier) {
                                const Operand* changed = earlier.With(Role::Changes);
                                return changed && changed->file && changed->file == source->file;
                              }))
          << Show(*call) << ": no write to it seen";
    }
    EXPECT_EQ(InGame(NamedBeforeSynced(run.calls, kept_or_replaced), root),
              std::vector<std::string>{});
    EXPECT_EQ(InGame(FoldersNotSyncedAfterNewNames(run.calls, kept_or_replaced), root),
              std::vector<std::string>{});
    // After a power cut the game loads whatever the disk kept: each step's folders synced
    // before the next step's first rename.
    const Step step = [&](const TracedCall& call) {
      return over_a_data_file(call) ? NamedFirst(game_path(call)) : -1;
    };
    EXPECT_EQ(InGame(StepsNotSyncedInOrder(run.calls, step), root), std::vector<std::string>{});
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
      // Putting back goes the other way, step by step.
      const Step step = [&](const TracedCall& call) {
        if (!put_back(call))
          return -1;
        return 2 - NamedFirst(fs::path(call.With(Role::NewName)->path).filename().string());
      };
      EXPECT_EQ(InGame(StepsNotSyncedInOrder(run.calls, step), root), std::vector<std::string>{});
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
constexpr FileIdentity NewVersion{1, 10}, OtherFile{1, 11}, DataFile{1, 12}, Folder{1, 20};
Operand On(Role role, FileIdentity file) {
  return {role, 3, "/game/~gl_str.txt", file, std::nullopt};
}
TracedCall Write(FileIdentity file) {
  return Call("write", {On(Role::Changes, file)});
}
TracedCall Sync(FileIdentity file, std::int64_t result = 0) {
  return Call("fsync", {On(Role::Syncs, file)}, result);
}
TracedCall Rename(std::int64_t result = 0) {
  return Call("rename",
              {{Role::Source, -1, "/game/~gl_str.txt", NewVersion, Folder},
               {Role::NewName, -1, "/game/gl_str.txt", DataFile, Folder}},
              result);
}

TEST(DiskOrder, TheJudgesSeeEachWayANewNameCanBeLost) {
  struct Case {
    const char* name;
    std::vector<TracedCall> calls;
    bool file_lost, name_lost;
  };
  const Case cases[] = {
      {"SyncedThenRenamedThenFolderSynced",
       {Write(NewVersion), Sync(NewVersion), Rename(), Sync(Folder)},
       false,
       false},
      {"WrittenAgainAfterItsSync",
       {Write(NewVersion), Sync(NewVersion), Write(NewVersion), Rename(), Sync(Folder)},
       true,
       false},
      {"NeverSynced", {Write(NewVersion), Rename(), Sync(Folder)}, true, false},
      {"TheSystemRefusedTheSync",
       {Write(NewVersion), Sync(NewVersion, -5), Rename(), Sync(Folder)},
       true,
       false},
      {"AnotherFileSynced",
       {Write(NewVersion), Sync(OtherFile), Rename(), Sync(Folder)},
       true,
       false},
      {"FolderSyncedBeforeTheRename",
       {Write(NewVersion), Sync(NewVersion), Sync(Folder), Rename()},
       false,
       true},
      {"FolderSyncRefused",
       {Write(NewVersion), Sync(NewVersion), Rename(), Sync(Folder, -5)},
       false,
       true},
      {"AFailedRenameNeedsNothing", {Write(NewVersion), Rename(-2)}, false, false},
      {"AFileNeverChangedNeedsNoSyncItsNewNameDoes", {Rename()}, false, true},
      {"ALaterRenameIntoTheFolderNeedsAnotherSync",
       {Write(NewVersion), Sync(NewVersion), Rename(), Sync(Folder), Write(NewVersion),
        Sync(NewVersion), Rename()},
       false,
       true},
  };
  const Judged every = [](const TracedCall&) { return true; };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(NamedBeforeSynced(each.calls, every).empty(), !each.file_lost);
    EXPECT_EQ(FoldersNotSyncedAfterNewNames(each.calls, every).empty(), !each.name_lost);
    // Nothing judged, nothing lost.
    const Judged none = [](const TracedCall&) { return false; };
    EXPECT_TRUE(NamedBeforeSynced(each.calls, none).empty());
    EXPECT_TRUE(FoldersNotSyncedAfterNewNames(each.calls, none).empty());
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
