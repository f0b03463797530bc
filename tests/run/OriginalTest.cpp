// Which files a run counts as the game's own, and so copies into the backup: those in which no
// run left a personality of its own, by the names a run gives (personality/PersonalityName.h).

#include "platform/ScratchFolder.h"
#include "rewrite/Original.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* Generated = "MINIMALAVERAGEMILITARYPASSIVELAWFULGOOD";

TEST(Original, IsAFileInWhichNoRunLeftAPersonalityOfItsOwn) {
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
    bool original;
  } cases[] = {
      {"GameLeaders", "civilisation.txt",
       "CIV_A {\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_RAIDER\"\r\n}\r\n", true},
      {"AGeneratedLeader", "civilisation.txt",
       std::string("CIV_A {\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_") + Generated + "\"\r\n}\r\n",
       false},
      {"AGeneratedNameInsideALongerWord", "civilisation.txt",
       std::string("CIV_A {\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_") + Generated + "X\"\r\n}\r\n",
       true},
      {"GameRecords", "personalities.txt",
       "PERSONALITY_RAIDER {\r\n  Description PERSONALITY_RAIDER_DESCRIPTION\r\n}\r\n", true},
      {"AGeneratedRecord", "personalities.txt",
       std::string("PERSONALITY_RAIDER {\r\n}\r\nPERSONALITY_") + Generated + "{\r\n}\r\n", false},
      // The prefix alone names no personality at all.
      {"ARecordNamedByThePrefixAlone", "personalities.txt",
       "PERSONALITY_RAIDER {\r\n}\r\nPERSONALITY_X PERSONALITY_{\r\n}\r\n", true},
      {"GameDescriptions", "gl_str.txt", "PERSONALITY_RAIDER_DESCRIPTION \"Murderer\"\r\n", true},
      {"AGeneratedDescription", "gl_str.txt",
       std::string("PERSONALITY_RAIDER_DESCRIPTION \"Murderer\"\r\n  PERSONALITY_") + Generated +
           "_DESCRIPTION \"x\"\r\n",
       false},
      {"AGeneratedKeyInsideALine", "gl_str.txt",
       std::string("X \"PERSONALITY_") + Generated + "_DESCRIPTION\"\r\n", true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    ScratchFolder scratch;
    const std::string path = scratch.Put(each.file, each.bytes);
    bool original = !each.original;
    platform::FileError error;
    ASSERT_TRUE(IsOriginal(path, each.file, &original, &error)) << error.Describe();
    EXPECT_EQ(original, each.original);
  }
}

} // namespace
