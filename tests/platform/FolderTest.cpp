// What a folder holds, which paths name one file, and which files may be replaced.

#include "platform/Folder.h"

#include "platform/ScratchFolder.h"
#include "reliability/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(ListFolders, GivesTheFoldersInsideSortedAndNothingElse) {
  ScratchFolder folder;
  for (const char* name : {"german", "english", "Default", "default"})
    fs::create_directory(folder / name);
  folder.Put("gl_str.txt", "a file, not a folder");
  fs::create_directory(folder / "german/gamedata");
  Names names{"left over"};
  platform::FileError error;
  ASSERT_TRUE(platform::ListFolders(folder.Folder(), &names, &error)) << error.Describe();
  // A case-blind file system holds one of default and Default.
  if (fs::exists(folder / "DEFAULT"))
    EXPECT_EQ(names, (Names{"Default", "english", "german"}));
  else
    EXPECT_EQ(names, (Names{"Default", "default", "english", "german"}));
}

TEST(ListFolders, FindsNoneInAFolderThatIsNotThere) {
  ScratchFolder folder;
  Names names{"left over"};
  platform::FileError error;
  EXPECT_TRUE(platform::ListFolders(folder / "Scenarios", &names, &error));
  EXPECT_TRUE(names.empty());
  folder.Put("Scenarios", "a file where a folder might be");
  EXPECT_TRUE(platform::ListFolders(folder / "Scenarios", &names, &error)) << error.Describe();
  EXPECT_TRUE(names.empty());
}

TEST(ListFolders, CountsALinkToAFolderAsAFolder) {
  ScratchFolder folder;
  fs::create_directory(folder / "real");
  std::error_code no_links;
  fs::create_directory_symlink(folder / "real", folder / "linked", no_links);
  if (no_links)
    GTEST_SKIP() << "no links to folders here: " << no_links.message();
  Names names;
  platform::FileError error;
  ASSERT_TRUE(platform::ListFolders(folder.Folder(), &names, &error));
  EXPECT_EQ(names, (Names{"linked", "real"}));
}

TEST(IdentityOf, IsTheSameThroughEveryPathToAFileOnly) {
  ScratchFolder folder;
  const std::string table = folder.Put("gl_str.txt", "one");
  const std::string other = folder.Put("other.txt", "one");
  const auto identity = platform::IdentityOf(table);
  ASSERT_TRUE(identity.has_value());
  EXPECT_NE(identity, platform::IdentityOf(other));
  EXPECT_FALSE(platform::IdentityOf(folder / "missing.txt").has_value());

  std::error_code no_link;
  fs::create_hard_link(table, folder / "linked.txt", no_link);
  if (!no_link) {
    EXPECT_EQ(platform::IdentityOf(folder / "linked.txt"), identity);
  }
  // Where case does not count, another spelling names the same file.
  if (fs::exists(folder / "GL_STR.TXT")) {
    EXPECT_EQ(platform::IdentityOf(folder / "GL_STR.TXT"), identity);
  }
}

TEST(CheckReplaceable, RefusesAReadOnlyFileAsAWriteOfIt) {
  // Who may write a file without write permission (root on POSIX) may replace it too; the
  // Windows attribute refuses everyone.
  if (reliability::RerunAsOrdinaryUser())
    return;
  ScratchFolder folder;
  const std::string table = folder.Put("gl_str.txt", "from a CD");
  platform::FileError error;
  EXPECT_TRUE(platform::CheckReplaceable(table, &error));
  fs::permissions(table, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(platform::CheckReplaceable(table, &error));
  EXPECT_EQ(error.operation, platform::FileOp::Write);
  EXPECT_EQ(error.path, table);
  // Read-only, not a lack of rights: the player clears the attribute or gives write permission.
  EXPECT_EQ(error.cause, platform::Cause::ReadOnly) << error.Describe();
  fs::permissions(table, fs::perms::owner_write, fs::perm_options::add);
}

} // namespace
