// The rules of the file system that the run builds on, where they are not the obvious ones:
// renames over files and links, second names and identity, what a listing holds, and the
// errors. One table, run on the disk (platform_tests, the POSIX half) and in memory
// (platform_tests_in_memory, the half the fuzzers and the fault sweep run on), so that the
// two agree case by case.

#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/GameFolder.h"
#include "platform/Lock.h"

#include "Installation.h"
#include "Storage.h"
#include "reliability/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using installation::TestStorage;
using platform::FileError;
using Act = std::function<int()>;

// What a test folder holds: "name=bytes" for a file, "name/" for a folder, "name@" for a link.
using Holding = std::vector<std::string>;

// What folder holds, sorted.
Holding HoldingOf(const fs::path& folder) {
  Holding now;
  for (const installation::Storage::Entry& entry : TestStorage.Below(folder)) {
    switch (entry.kind) {
    case installation::Storage::Entry::File:
      now.push_back(entry.path + "=" + TestStorage.Contents(folder / entry.path));
      break;
    case installation::Storage::Entry::Folder:
      now.push_back(entry.path + "/");
      break;
    default:
      now.push_back(entry.path + "@");
      break;
    }
  }
  std::sort(now.begin(), now.end());
  return now;
}

int CodeOf(bool done, const FileError& error) {
  return done ? 0 : error.code;
}

Act Rename(std::string from, std::string to) {
  return [=] {
    FileError error;
    return CodeOf(platform::RenameFile(from, to, &error), error);
  };
}
Act RenameNew(std::string from, std::string to) {
  return [=] {
    FileError error;
    return CodeOf(platform::RenameNewFile(from, to, &error), error);
  };
}
Act Link(std::string from, std::string to) {
  return [=] {
    FileError error;
    return CodeOf(platform::LinkFile(from, to, &error), error);
  };
}
Act Remove(std::string path) {
  return [=] {
    FileError error;
    return CodeOf(platform::DeleteFile(path, &error), error);
  };
}
Act MakeFolder(std::string path) {
  return [=] {
    FileError error;
    return CodeOf(platform::MakeFolder(path, &error), error);
  };
}
// Creates path and writes bytes into it.
Act Create(std::string path, platform::CreateMode mode, std::string bytes = "") {
  return [=] {
    FileError error;
    platform::FileHandle file = platform::FileCreate(path, &error, mode);
    if (!file)
      return error.code;
    file->Write(bytes);
    file->Close();
    return file->Error() ? file->Error()->code : 0;
  };
}
// Opens path and reads it through; the code of the first failure.
Act Open(std::string path) {
  return [=] {
    FileError error;
    platform::FileHandle file = platform::FileOpen(path, 0, &error);
    if (!file)
      return error.code;
    char block[64];
    while (file->Read(block, sizeof block) > 0) {
    }
    return file->Error() ? file->Error()->code : 0;
  };
}
// first, then second once first has succeeded.
Act Then(Act first, Act second) {
  return [=] {
    const int code = first();
    return code ? code : second();
  };
}

// Gives path only the rights given.
Act Rights(std::string path, fs::perms rights) {
  return [=] {
    TestStorage.SetPermissions(path, rights);
    return 0;
  };
}
// act while the folder at path has only the rights given, which it gets back afterwards: the
// folder is listed, and removed, when the case is over.
Act Shut(std::string path, fs::perms rights, Act act) {
  return [=] {
    TestStorage.SetPermissions(path, rights);
    const int code = act();
    TestStorage.SetPermissions(path, fs::perms::owner_all);
    return code;
  };
}

struct Case {
  const char* name;
  installation::Files files;
  std::vector<std::string> folders;
  std::map<std::string, std::string> links; // path and target
  Act act;
  int code; // 0 for success
  Holding after;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// A fresh folder, entered: the run, too, works on relative paths below the working folder.
class Rules : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    folder_.Enter();
    for (const std::string& path : GetParam().folders)
      TestStorage.MakeFolders(folder_.Path() / path);
    installation::Write(GetParam().files, folder_.Path());
    for (const auto& [path, target] : GetParam().links)
      TestStorage.PutLink(folder_.Path() / path, target);
  }

  Holding Now() const { return HoldingOf(folder_.Path()); }

  installation::ScratchFolder folder_;
};

TEST_P(Rules, HoldOnTheDiskAndInMemoryAlike) {
  EXPECT_EQ(GetParam().act(), GetParam().code) << std::strerror(GetParam().code);
  EXPECT_EQ(Now(), GetParam().after);
}

using platform::CreateMode;

INSTANTIATE_TEST_SUITE_P(
    Table, Rules,
    ::testing::Values(
        // Renames.
        Case{"RenameReplacesAFile",
             {{"a", "new"}, {"b", "old"}},
             {},
             {},
             Rename("a", "b"),
             0,
             {"b=new"}},
        Case{"RenameOntoASecondNameOfItselfLeavesBoth",
             {{"a", "x"}},
             {},
             {},
             Then(Link("a", "b"), Rename("a", "b")),
             0,
             {"a=x", "b=x"}},
        Case{"RenameReplacesALinkNotWhatItNames",
             {{"a", "new"}, {"t", "old"}},
             {},
             {{"l", "t"}},
             Rename("a", "l"),
             0,
             {"l=new", "t=old"}},
        Case{"RenameMovesALinkNotWhatItNames",
             {{"t", "x"}},
             {},
             {{"l", "t"}},
             Rename("l", "m"),
             0,
             {"m@", "t=x"}},
        Case{"RenameOfAFileOntoAFolderFails",
             {{"a", "x"}},
             {"d"},
             {},
             Rename("a", "d"),
             EISDIR,
             {"a=x", "d/"}},
        Case{"RenameOfAFolderOntoAFileFails",
             {{"a", "x"}},
             {"d"},
             {},
             Rename("d", "a"),
             ENOTDIR,
             {"a=x", "d/"}},
        Case{"RenameOfAFolderIntoItselfFails", {}, {"d"}, {}, Rename("d", "d/e"), EINVAL, {"d/"}},
        Case{"RenameOfNothingFails", {}, {}, {}, Rename("a", "b"), ENOENT, {}},
        Case{"RenameIntoAMissingFolderFails",
             {{"a", "x"}},
             {},
             {},
             Rename("a", "none/a"),
             ENOENT,
             {"a=x"}},
        Case{"RenameThroughAFileAsAFolderFails",
             {{"a", "x"}, {"b", "y"}},
             {},
             {},
             Rename("a", "b/a"),
             ENOTDIR,
             {"a=x", "b=y"}},
        Case{"RenameNewToAFreeName",
             {{"a", "x"}},
             {"d"},
             {},
             RenameNew("a", "d/b"),
             0,
             {"d/", "d/b=x"}},
        Case{"RenameNewOverAFileFails",
             {{"a", "new"}, {"b", "old"}},
             {},
             {},
             RenameNew("a", "b"),
             EEXIST,
             {"a=new", "b=old"}},
        Case{"RenameNewOverADanglingLinkFails",
             {{"a", "x"}},
             {},
             {{"l", "none"}},
             RenameNew("a", "l"),
             EEXIST,
             {"a=x", "l@"}},
        Case{"RenameNewOntoASecondNameOfItselfFails",
             {{"a", "x"}},
             {},
             {},
             Then(Link("a", "b"), RenameNew("a", "b")),
             EEXIST,
             {"a=x", "b=x"}},
        // Second names.
        Case{"ASecondNameKeepsWhatARenameReplaces",
             {{"a", "old"}, {"n", "new"}},
             {},
             {},
             Then(Link("a", "kept"), Rename("n", "a")),
             0,
             {"a=new", "kept=old"}},
        Case{"LinkWhereAFileStandsFails",
             {{"a", "x"}, {"b", "y"}},
             {},
             {},
             Link("a", "b"),
             EEXIST,
             {"a=x", "b=y"}},
        Case{"LinkWhereADanglingLinkStandsFails",
             {{"a", "x"}},
             {},
             {{"l", "none"}},
             Link("a", "l"),
             EEXIST,
             {"a=x", "l@"}},
        Case{"LinkOfAFolderFails", {}, {"d"}, {}, Link("d", "e"), EPERM, {"d/"}},
        Case{"LinkOfALinkNamesTheLink",
             {{"t", "x"}},
             {},
             {{"l", "t"}},
             Link("l", "m"),
             0,
             {"l@", "m@", "t=x"}},
        Case{"LinkOfNothingFails", {}, {}, {}, Link("a", "b"), ENOENT, {}},
        // Removal.
        Case{"RemoveOfALinkLeavesWhatItNames",
             {{"t", "x"}},
             {},
             {{"l", "t"}},
             Remove("l"),
             0,
             {"t=x"}},
        Case{"RemoveOfAFolderFails", {}, {"d"}, {}, Remove("d"), EISDIR, {"d/"}},
        Case{"RemoveOfNothingFails", {}, {}, {}, Remove("a"), ENOENT, {}},
        Case{"RemoveOfASecondNameLeavesTheFirst",
             {{"a", "x"}},
             {},
             {},
             Then(Link("a", "b"), Remove("a")),
             0,
             {"b=x"}},
        // Folders.
        Case{"MakeFolderWhereAFileStandsFails",
             {{"d", "x"}},
             {},
             {},
             MakeFolder("d"),
             EEXIST,
             {"d=x"}},
        Case{"MakeFolderWhereADanglingLinkStandsFails",
             {},
             {},
             {{"d", "none"}},
             MakeFolder("d"),
             EEXIST,
             {"d@"}},
        Case{"MakeFolderInAMissingFolderFails", {}, {}, {}, MakeFolder("a/b"), ENOENT, {}},
        Case{"MakeFolderInAFileFails", {{"a", "x"}}, {}, {}, MakeFolder("a/b"), ENOTDIR, {"a=x"}},
        Case{"MakeFolderThroughALink",
             {},
             {"d"},
             {{"l", "d"}},
             MakeFolder("l/e"),
             0,
             {"d/", "d/e/", "l@"}},
        // Creating and opening.
        Case{"CreateEmptiesAFile",
             {{"a", "long old bytes"}},
             {},
             {},
             Create("a", CreateMode::Truncate, "new"),
             0,
             {"a=new"}},
        Case{"CreateRefusesALink",
             {{"t", "x"}},
             {},
             {{"l", "t"}},
             Create("l", CreateMode::Truncate, "y"),
             ELOOP,
             {"l@", "t=x"}},
        Case{"ExclusiveCreateRefusesADanglingLink",
             {},
             {},
             {{"l", "t"}},
             Create("l", CreateMode::Exclusive, "y"),
             EEXIST,
             {"l@"}},
        Case{"CreateWhereAFolderStandsFails",
             {},
             {"d"},
             {},
             Create("d", CreateMode::Truncate),
             EISDIR,
             {"d/"}},
        Case{"OpenFollowsALink", {{"t", "x"}}, {}, {{"l", "t"}}, Open("l"), 0, {"l@", "t=x"}},
        Case{"OpenOfNothingFails", {}, {}, {}, Open("a"), ENOENT, {}},
        Case{"OpenOfADanglingLinkFails", {}, {}, {{"l", "none"}}, Open("l"), ENOENT, {"l@"}},
        Case{"OpenThroughAFileAsAFolderFails", {{"a", "x"}}, {}, {}, Open("a/b"), ENOTDIR, {"a=x"}},
        // Refused as no file, as a named pipe or a device is.
        Case{"ReadingAFolderFails", {}, {"d"}, {}, Open("d"), ENXIO, {"d/"}},
        Case{"LinksInACircleFail",
             {},
             {},
             {{"a", "b"}, {"b", "a"}},
             Open("a"),
             ELOOP,
             {"a@", "b@"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The rules where rights are taken away, which bind an ordinary user only: in CI, which runs
// as root, each case runs again as one. Each way: into a folder and out of it.
class RightsRules : public Rules {};

TEST_P(RightsRules, HoldForAnOrdinaryUserOnTheDiskAndInMemoryAlike) {
  if (reliability::RerunAsOrdinaryUser())
    return;
  EXPECT_EQ(GetParam().act(), GetParam().code) << std::strerror(GetParam().code);
  EXPECT_EQ(Now(), GetParam().after);
}

// A folder one may read and search but not write; one one may read and write but not search.
constexpr fs::perms ReadOnly = fs::perms::owner_read | fs::perms::owner_exec;
constexpr fs::perms Unsearchable = fs::perms::owner_read | fs::perms::owner_write;

INSTANTIATE_TEST_SUITE_P(
    Table, RightsRules,
    ::testing::Values(
        // A folder without the right to write: nothing comes in, nothing goes out.
        Case{"RenameIntoAReadOnlyFolderFails",
             {{"a", "x"}},
             {"shut"},
             {},
             Shut("shut", ReadOnly, Rename("a", "shut/a")),
             EACCES,
             {"a=x", "shut/"}},
        Case{"RenameOutOfAReadOnlyFolderFails",
             {{"shut/a", "x"}},
             {},
             {},
             Shut("shut", ReadOnly, Rename("shut/a", "a")),
             EACCES,
             {"shut/", "shut/a=x"}},
        Case{"RenameOverAFileInAReadOnlyFolderFails",
             {{"a", "new"}, {"shut/a", "old"}},
             {},
             {},
             Shut("shut", ReadOnly, Rename("a", "shut/a")),
             EACCES,
             {"a=new", "shut/", "shut/a=old"}},
        Case{"RenameWithinAReadOnlyFolderFails",
             {{"shut/a", "x"}},
             {},
             {},
             Shut("shut", ReadOnly, Rename("shut/a", "shut/b")),
             EACCES,
             {"shut/", "shut/a=x"}},
        Case{"RenameNewIntoAReadOnlyFolderFails",
             {{"a", "x"}},
             {"shut"},
             {},
             Shut("shut", ReadOnly, RenameNew("a", "shut/a")),
             EACCES,
             {"a=x", "shut/"}},
        Case{"RenameNewOutOfAReadOnlyFolderFails",
             {{"shut/a", "x"}},
             {},
             {},
             Shut("shut", ReadOnly, RenameNew("shut/a", "a")),
             EACCES,
             {"shut/", "shut/a=x"}},
        // Moving a folder to another one rewrites its way back up, which its rights guard.
        Case{"RenameOfAReadOnlyFolderIntoAnotherFails",
             {{"shut/a", "x"}},
             {"to"},
             {},
             Shut("shut", ReadOnly, Rename("shut", "to/shut")),
             EACCES,
             {"shut/", "shut/a=x", "to/"}},
        Case{"RenameOfAReadOnlyFolderWithinItsFolder",
             {{"shut/a", "x"}},
             {},
             {},
             Then(Rights("shut", ReadOnly),
                  Then(Rename("shut", "moved"), Rights("moved", fs::perms::owner_all))),
             0,
             {"moved/", "moved/a=x"}},
        Case{"LinkIntoAReadOnlyFolderFails",
             {{"a", "x"}},
             {"shut"},
             {},
             Shut("shut", ReadOnly, Link("a", "shut/a")),
             EACCES,
             {"a=x", "shut/"}},
        Case{"LinkOutOfAReadOnlyFolder",
             {{"shut/a", "x"}},
             {},
             {},
             Shut("shut", ReadOnly, Link("shut/a", "a")),
             0,
             {"a=x", "shut/", "shut/a=x"}},
        Case{"RemoveInAReadOnlyFolderFails",
             {{"shut/a", "x"}},
             {},
             {},
             Shut("shut", ReadOnly, Remove("shut/a")),
             EACCES,
             {"shut/", "shut/a=x"}},
        Case{"CreateInAReadOnlyFolderFails",
             {},
             {"shut"},
             {},
             Shut("shut", ReadOnly, Create("shut/a", CreateMode::Exclusive, "x")),
             EACCES,
             {"shut/"}},
        Case{"MakeFolderInAReadOnlyFolderFails",
             {},
             {"shut"},
             {},
             Shut("shut", ReadOnly, MakeFolder("shut/d")),
             EACCES,
             {"shut/"}},
        // What a file's own rights allow is not the folder's business.
        Case{"CreateEmptiesAFileInAReadOnlyFolder",
             {{"shut/a", "long old bytes"}},
             {},
             {},
             Shut("shut", ReadOnly, Create("shut/a", CreateMode::Truncate, "new")),
             0,
             {"shut/", "shut/a=new"}},
        Case{"OpenInAReadOnlyFolder",
             {{"shut/a", "x"}},
             {},
             {},
             Shut("shut", ReadOnly, Open("shut/a")),
             0,
             {"shut/", "shut/a=x"}},
        // A folder without the right to search: nothing in it can be reached, either way.
        Case{"OpenInAnUnsearchableFolderFails",
             {{"shut/a", "x"}},
             {},
             {},
             Shut("shut", Unsearchable, Open("shut/a")),
             EACCES,
             {"shut/", "shut/a=x"}},
        Case{"RenameIntoAnUnsearchableFolderFails",
             {{"a", "x"}},
             {"shut"},
             {},
             Shut("shut", Unsearchable, Rename("a", "shut/a")),
             EACCES,
             {"a=x", "shut/"}},
        Case{"RenameOutOfAnUnsearchableFolderFails",
             {{"shut/a", "x"}},
             {},
             {},
             Shut("shut", Unsearchable, Rename("shut/a", "a")),
             EACCES,
             {"shut/", "shut/a=x"}},
        Case{"LinkIntoAnUnsearchableFolderFails",
             {{"a", "x"}},
             {"shut"},
             {},
             Shut("shut", Unsearchable, Link("a", "shut/a")),
             EACCES,
             {"a=x", "shut/"}},
        Case{"CreateInAnUnsearchableFolderFails",
             {},
             {"shut"},
             {},
             Shut("shut", Unsearchable, Create("shut/a", CreateMode::Exclusive)),
             EACCES,
             {"shut/"}},
        // A file without the right to write.
        Case{"CreateOfAReadOnlyFileFails",
             {{"a", "old"}},
             {},
             {},
             Then(Rights("a", fs::perms::owner_read), Create("a", CreateMode::Truncate, "new")),
             EACCES,
             {"a=old"}},
        Case{"RenameOverAReadOnlyFile",
             {{"a", "new"}, {"b", "old"}},
             {},
             {},
             Then(Rights("b", fs::perms::owner_read), Rename("a", "b")),
             0,
             {"b=new"}},
        Case{"RemoveOfAReadOnlyFile",
             {{"a", "x"}},
             {},
             {},
             Then(Rights("a", fs::perms::owner_read), Remove("a")),
             0,
             {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A fresh folder, entered, for the cases beyond the table.
class Folder : public ::testing::Test {
protected:
  void SetUp() override { folder_.Enter(); }
  installation::ScratchFolder folder_;
};

TEST_F(Folder, ListingGivesFoldersAndLinksToFoldersSortedAndNothingElse) {
  for (const char* name : {"b", "A", "c", "c/inner"})
    TestStorage.MakeFolders(folder_.Path() / name);
  installation::Write({{"f", "a file"}, {"c/g", "another"}}, folder_.Path());
  TestStorage.PutLink(folder_.Path() / "l", "b");
  TestStorage.PutLink(folder_.Path() / "to-file", "f");
  TestStorage.PutLink(folder_.Path() / "dangling", "none");
  std::vector<std::string> names{"left over"};
  FileError error;
  ASSERT_TRUE(platform::ListFolders(".", &names, &error)) << error.Describe();
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c", "l"}));
  // A folder that is not there, or a file where one might be, holds none.
  for (const char* none : {"missing", "f", "dangling"}) {
    names = {"left over"};
    EXPECT_TRUE(platform::ListFolders(none, &names, &error)) << none;
    EXPECT_TRUE(names.empty()) << none;
  }
}

TEST_F(Folder, IdentityIsTheFilesWhateverTheNameAndChangesWithARename) {
  installation::Write({{"a", "x"}, {"copy", "x"}, {"new", "y"}}, folder_.Path());
  TestStorage.PutLink(folder_.Path() / "l", "a");
  FileError error;
  ASSERT_TRUE(platform::LinkFile("a", "second", &error)) << error.Describe();
  const auto a = platform::IdentityOf("a");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(platform::IdentityOf("l"), a);
  EXPECT_EQ(platform::IdentityOf("second"), a);
  EXPECT_NE(platform::IdentityOf("copy"), a);
  EXPECT_NE(platform::IdentityOf("."), a);
  EXPECT_FALSE(platform::IdentityOf("missing").has_value());
  // A rename over a name gives the name the identity of the file renamed.
  const auto renamed = platform::IdentityOf("new");
  ASSERT_TRUE(platform::RenameFile("new", "a", &error)) << error.Describe();
  EXPECT_EQ(platform::IdentityOf("a"), renamed);
  EXPECT_EQ(platform::IdentityOf("second"), a);
}

TEST_F(Folder, EntryAtTellsWhatStandsThereWithoutFollowing) {
  installation::Write({{"f", "x"}}, folder_.Path());
  TestStorage.MakeFolders(folder_.Path() / "d");
  TestStorage.PutLink(folder_.Path() / "l", "f");
  TestStorage.PutLink(folder_.Path() / "dangling", "none");
  EXPECT_EQ(platform::EntryAt("f"), platform::Entry::File);
  EXPECT_EQ(platform::EntryAt("d"), platform::Entry::Folder);
  EXPECT_EQ(platform::EntryAt("l"), platform::Entry::Link);
  EXPECT_EQ(platform::EntryAt("dangling"), platform::Entry::Link);
  EXPECT_EQ(platform::EntryAt("missing"), platform::Entry::Nothing);
  EXPECT_TRUE(platform::IsLink("l"));
  EXPECT_FALSE(platform::IsLink("f"));
  EXPECT_TRUE(platform::FileExists("l"));
  EXPECT_FALSE(platform::FileExists("dangling"));
  EXPECT_FALSE(platform::FileExists("d"));
}

// While the game folder is open, each folder is found once: the player renames a folder the run
// has used, or one it has just made, and puts a link to another folder in its place; what the
// run makes there next goes into the folder it used or made, wherever that is now.
TEST_F(Folder, OneSwappedForALinkAfterTheRunUsedOrMadeItIsNeverFollowed) {
  TestStorage.MakeFolders(folder_.Path() / "data");
  TestStorage.MakeFolders(folder_.Path() / "elsewhere");
  const auto create = [](const std::string& path) {
    FileError error;
    platform::FileHandle file = platform::FileCreate(path, &error);
    return file && file->Write("made") == 4 && file->Close();
  };
  {
    const platform::GameFolder game_folder;
    FileError error;
    EXPECT_TRUE(create("data/first"));
    ASSERT_TRUE(platform::RenameFile("data", "moved", &error)) << error.Describe();
    TestStorage.PutLink(folder_.Path() / "data", "elsewhere");
    EXPECT_TRUE(create("data/second"));

    ASSERT_TRUE(platform::MakeFolder("made", &error)) << error.Describe();
    ASSERT_TRUE(platform::RenameFile("made", "made-moved", &error)) << error.Describe();
    TestStorage.PutLink(folder_.Path() / "made", "elsewhere");
    EXPECT_TRUE(create("made/third"));
  }
  EXPECT_EQ(HoldingOf(folder_.Path()),
            (Holding{"data@", "elsewhere/", "made-moved/", "made-moved/third=made", "made@",
                     "moved/", "moved/first=made", "moved/second=made"}));
  // Closed, the game folder finds every path anew.
  EXPECT_TRUE(create("data/fourth"));
  EXPECT_EQ(TestStorage.Contents(folder_.Path() / "elsewhere/fourth"), "made");
}

TEST_F(Folder, AnOpenFileOutlivesItsNameAndKeepsItsPosition) {
  // Larger than the file layer reads ahead, so that reads after the rename reach the system.
  const std::string old(3 * 65536 + 5, 'o');
  installation::Write({{"a", old}, {"b", "new"}}, folder_.Path());
  FileError error;
  platform::FileHandle file = platform::FileOpen("a", 0, &error);
  ASSERT_TRUE(file) << error.Describe();
  std::string read(4, '\0');
  ASSERT_EQ(file->Read(read.data(), 4), 4);
  ASSERT_TRUE(platform::RenameFile("b", "a", &error)) << error.Describe();
  char block[4096];
  for (std::int64_t got; (got = file->Read(block, sizeof block)) > 0;)
    read.append(block, static_cast<std::size_t>(got));
  EXPECT_FALSE(file->Error());
  EXPECT_EQ(read, old);
  EXPECT_EQ(file->Seek(-3, 2), static_cast<std::int64_t>(old.size()) - 3);
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(TestStorage.Contents(folder_.Path() / "a"), "new");
}

TEST_F(Folder, ALockIsHeldOnceAndTakenAgainWhenLetGo) {
  std::unique_ptr<platform::Lock> first, second;
  FileError error;
  ASSERT_EQ(platform::Lock::Take("lock", &first, &error), platform::Lock::Outcome::Held);
  // Another open file is another holder, in this process too.
  EXPECT_EQ(platform::Lock::Take("lock", &second, &error), platform::Lock::Outcome::Taken);
  first.reset();
  EXPECT_EQ(platform::Lock::Take("lock", &second, &error), platform::Lock::Outcome::Held);
  // Never through a link.
  TestStorage.PutLink(folder_.Path() / "linked", "lock");
  std::unique_ptr<platform::Lock> linked;
  EXPECT_EQ(platform::Lock::Take("linked", &linked, &error), platform::Lock::Outcome::Failed);
  EXPECT_EQ(error.code, ELOOP);
}

// Taking rights away stops an ordinary user; in CI, which runs as root, the test runs again as
// one.
TEST_F(Folder, RightsTakenAwayRefuseWhatTheyGuard) {
  if (reliability::RerunAsOrdinaryUser())
    return;
  installation::Write({{"read-only", "x"}, {"shut/inside", "y"}, {"a", "z"}}, folder_.Path());
  TestStorage.MakeFolders(folder_.Path() / "shut/sub");
  TestStorage.SetPermissions(folder_.Path() / "read-only", fs::perms::owner_read);
  TestStorage.SetPermissions(folder_.Path() / "shut", fs::perms::owner_exec);
  FileError error;
  EXPECT_FALSE(platform::CheckReplaceable("read-only", &error));
  EXPECT_EQ(error.cause, platform::Cause::ReadOnly);
  EXPECT_EQ(Create("read-only", CreateMode::Truncate)(), EACCES);
  // A rename over a read-only file is the folder's business, not the file's.
  EXPECT_EQ(Rename("a", "read-only")(), 0);
  // A folder one may search but neither read nor write.
  EXPECT_EQ(Create("shut/new", CreateMode::Exclusive)(), EACCES);
  EXPECT_EQ(Rename("shut/inside", "out")(), EACCES);
  EXPECT_EQ(Remove("shut/inside")(), EACCES);
  EXPECT_EQ(MakeFolder("shut/new")(), EACCES);
  EXPECT_EQ(Open("shut/inside")(), 0);
  std::vector<std::string> names;
  EXPECT_FALSE(platform::ListFolders("shut", &names, &error));
  EXPECT_EQ(error.code, EACCES);
  // A folder one may not search hides what it holds.
  TestStorage.SetPermissions(folder_.Path() / "shut", fs::perms::owner_read);
  EXPECT_EQ(Open("shut/inside")(), EACCES);
  EXPECT_FALSE(platform::IdentityOf("shut/inside").has_value());
  TestStorage.SetPermissions(folder_.Path() / "shut", fs::perms::owner_all);
}

} // namespace
