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

// Names "t1" ... "tN".
std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i)
    names.push_back(stem + std::to_string(i));
  return names;
}

// A box names five files or strategies at most, so that it fits a small screen.
TEST(RunMessages, ListsOfMoreThanFiveNameFiveAndCountTheRest) {
  const struct {
    int count;
    std::string listed;
  } cases[] = {
      {1, "t1"},
      {2, "t1 and t2"},
      {5, "t1, t2, t3, t4 and t5"},
      {6, "t1, t2, t3, t4, t5 and 1 more"},
      {30, "t1, t2, t3, t4, t5 and 25 more"},
  };
  const platform::FileError error = Failed(platform::FileOp::Rename, false);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.count);
    const std::string replaced =
        messages::ReplacedPart(Numbered("t", each.count), {"gl_str.txt"}, {"~gl_str.txt"}, error);
    EXPECT_NE(replaced.find("\n\n" + each.listed + (each.count == 1 ? " was" : " were") +
                            " replaced with the new version;"),
              std::string::npos)
        << replaced;
    const std::string kept = messages::ReplacedPart({"civilisation.txt"}, Numbered("t", each.count),
                                                    Numbered("t", each.count), error);
    EXPECT_NE(kept.find("; " + each.listed + (each.count == 1 ? " was" : " were") + " not,"),
              std::string::npos)
        << kept;
    EXPECT_NE(kept.find(" kept beside the old as " + each.listed + ". "), std::string::npos)
        << kept;
    const std::string strategies = messages::Refused(
        messages::Refusal::MissingStrategies, {0, "", "strategies.txt", Numbered("t", each.count)});
    EXPECT_NE(strategies.find("'strategies.txt' does not define " + each.listed + ". "),
              std::string::npos)
        << strategies;
    const std::string scenario =
        messages::Refused(messages::Refusal::ScenarioMissingStrategies,
                          {0, "", "Scenarios/SAMPLE/scen0000", Numbered("t", each.count)});
    EXPECT_NE(scenario.find("which does not define " + each.listed + ". "), std::string::npos)
        << scenario;
  }
}

TEST(RunMessages, NotFoundIsTheGamesOwnWording) {
  EXPECT_EQ(messages::NotFound("gl_str.txt"), "File 'gl_str.txt' not found");
}

} // namespace
