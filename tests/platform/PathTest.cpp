#include "platform/Path.h"

#include <gtest/gtest.h>

namespace {

using platform::FolderOf;
using platform::JoinPath;

TEST(PathTest, JoinUsesThePlatformSeparatorOnce) {
  const std::string s(1, platform::PathSeparator);
  EXPECT_EQ(JoinPath({"ctp2_data", "default", "gamedata", "civilisation.txt"}),
            "ctp2_data" + s + "default" + s + "gamedata" + s + "civilisation.txt");
  EXPECT_EQ(JoinPath({"folder" + s, "file"}), "folder" + s + "file");
  EXPECT_EQ(JoinPath({"", "file"}), "file");
  EXPECT_EQ(JoinPath({}), "");
}

TEST(PathTest, FolderOfAPath) {
  const std::string s(1, platform::PathSeparator);
  EXPECT_EQ(FolderOf("a" + s + "b" + s + "c.txt"), "a" + s + "b");
  EXPECT_EQ(FolderOf("c.txt"), ".");
  EXPECT_EQ(FolderOf(s + "c.txt"), s);
  EXPECT_EQ(FolderOf("a" + s + s + "c.txt"), "a");
}

TEST(PathTest, NameOfAPathAndNamesComparedAsWindowsDoes) {
  const std::string s(1, platform::PathSeparator);
  EXPECT_EQ(platform::NameOf(s + "games" + s + "quilmarch-backup"), "quilmarch-backup");
  EXPECT_EQ(platform::NameOf(s + "games" + s + "Game" + s + s), "Game");
  EXPECT_EQ(platform::NameOf("Game"), "Game");
  EXPECT_EQ(platform::NameOf(s), "");
  EXPECT_TRUE(platform::SameNameIgnoringCase("Quilmarch-Backup", "quilmarch-backup"));
  EXPECT_TRUE(platform::SameNameIgnoringCase("GERMAN", "german"));
  EXPECT_FALSE(platform::SameNameIgnoringCase("germans", "german"));
  EXPECT_FALSE(platform::SameNameIgnoringCase("germ@n", "german"));
  // Only ASCII letters have a case here: a byte of another code page is itself.
  EXPECT_FALSE(platform::SameNameIgnoringCase("\xC4", "\xE4"));
}

} // namespace
