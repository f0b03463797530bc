// The texts of the error boxes where they depend on what failed.

#include "rewrite/RunMessages.h"

#include <gtest/gtest.h>

namespace {

platform::FileError Failed(platform::FileOp op, bool access_denied) {
  platform::FileError error;
  error.operation = op;
  error.path = "ctp2_data/default/aidata/~personalities.txt";
  error.reason = access_denied ? "Permission denied" : "No space left on device";
  error.access_denied = access_denied;
  return error;
}

TEST(RunMessages, SuggestMovingTheGameOnlyWhenRightsWereLacking) {
  const std::string hint = "out of a protected location such as Program Files";
  for (bool denied : {false, true}) {
    const platform::FileError error = Failed(platform::FileOp::Create, denied);
    const std::string before = messages::NothingChanged(error);
    EXPECT_EQ(before.find(hint) != std::string::npos, denied) << before;
    EXPECT_TRUE(before.starts_with(error.Describe() + ".\n\nNothing was changed")) << before;
    const std::string midway = messages::ReplacedPart(
        {"civilisation.txt"}, {"personalities.txt", "gl_str.txt"},
        {"~personalities.txt", "~gl_str.txt"}, Failed(platform::FileOp::Rename, denied));
    EXPECT_EQ(midway.find(hint) != std::string::npos, denied) << midway;
  }
}

TEST(RunMessages, ListWhatWasReplacedAndWhatIsKept) {
  const platform::FileError error = Failed(platform::FileOp::Rename, false);
  EXPECT_NE(messages::ReplacedPart({"civilisation.txt"}, {"personalities.txt", "gl_str.txt"},
                                   {"~personalities.txt", "~gl_str.txt"}, error)
                .find("civilisation.txt was replaced with the new version; personalities.txt and "
                      "gl_str.txt were not"),
            std::string::npos);
  const std::string last = messages::ReplacedPart({"civilisation.txt", "personalities.txt"},
                                                  {"gl_str.txt"}, {"~gl_str.txt"}, error);
  EXPECT_NE(last.find("civilisation.txt and personalities.txt were replaced"), std::string::npos);
  EXPECT_NE(last.find("The new version is kept beside the old as ~gl_str.txt."), std::string::npos)
      << last;
}

TEST(RunMessages, NotFoundIsTheGamesOwnWording) {
  EXPECT_EQ(messages::NotFound("gl_str.txt"), "File 'gl_str.txt' not found");
}

} // namespace
