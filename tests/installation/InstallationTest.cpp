// Installations on disk and back, the paths the tests share, and the shape of the fixtures:
// each fixture must stay in the layout it stands for, or the tests built on it test another.

#include "Installation.h"
#include "Fixtures.h"
#include "GameView.h"
#include "Model.h"
#include "Syntax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using installation::Files;

namespace {

TEST(Installation, WrittenAndReadBackIsTheSame) {
  const Files files = {{"ctp2_data/default/gamedata/civilisation.txt", "CIV\r\n"},
                       {"ctp2_data/german/gamedata/gl_str.txt", std::string("a\0b\xFC\r", 5)},
                       {"Scenarios/A/scen0000/default/aidata/personalities.txt", ""},
                       {"readme.txt", "top"}};
  installation::ScratchFolder folder;
  installation::Write(files, folder.Path());
  EXPECT_EQ(installation::Read(folder.Path()), files);
  EXPECT_TRUE(installation::Unexpected(files, folder.Path()).empty());
}

TEST(Installation, WritingReplacesWhatAFileHeld) {
  installation::ScratchFolder folder;
  installation::Write({{"a/b.txt", "a longer first content"}}, folder.Path());
  installation::Write({{"a/b.txt", "short"}}, folder.Path());
  EXPECT_EQ(installation::Read(folder.Path()), (Files{{"a/b.txt", "short"}}));
}

TEST(Installation, UnexpectedListsLeftoversAndEmptyFolders) {
  const Files files = {{"ctp2_data/default/aidata/personalities.txt", "P"}};
  installation::ScratchFolder folder;
  installation::Write(files, folder.Path());
  std::ofstream(folder.Path() / "ctp2_data" / "default" / "aidata" / "~personalities.txt") << "x";
  fs::create_directories(folder.Path() / "ctp2_data" / "english");
  EXPECT_EQ(installation::Unexpected(files, folder.Path()),
            (std::vector<std::string>{"ctp2_data/default/aidata/~personalities.txt",
                                      "ctp2_data/english"}));
  EXPECT_EQ(installation::Temporaries(installation::Read(folder.Path())),
            (std::vector<std::string>{"ctp2_data/default/aidata/~personalities.txt"}));
}

TEST(Installation, TemporaryFileIsBesideItsDataFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"ctp2_data/english/gamedata/gl_str.txt", "ctp2_data/english/gamedata/~gl_str.txt"},
      {"Scenarios/S/F/german/gamedata/gl_str.txt", "Scenarios/S/F/german/gamedata/~gl_str.txt"},
      {"civilisation.txt", "~civilisation.txt"}};
  for (const auto& [path, temp] : cases)
    EXPECT_EQ(installation::TempOf(path), temp);
  EXPECT_EQ(installation::FileName("a/b/gl_str.txt"), "gl_str.txt");
}

TEST(Installation, FirstDifferenceNamesFileAndByte) {
  const Files base = {{"a.txt", "abcdef"}, {"b.txt", "xyz"}};
  struct Case {
    Files other;
    std::string expected;
  };
  const Case cases[] = {
      {base, ""},
      {{{"a.txt", "abcXef"}, {"b.txt", "xyz"}}, "a.txt: differs at byte 3 (6 bytes, expected 6)"},
      {{{"a.txt", "abc"}, {"b.txt", "xyz"}}, "a.txt: differs at byte 3 (3 bytes, expected 6)"},
      {{{"a.txt", "abcdef"}}, "b.txt: expected, but missing"},
      {{{"a.txt", "abcdef"}, {"b.txt", "xyz"}, {"c.txt", ""}}, "c.txt: there, but not expected"},
      {{{"a.txt", "abcdef"}, {"a~.txt", ""}, {"b.txt", "xyz"}}, "a~.txt: there, but not expected"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(installation::FirstDifference(c.other, base), c.expected);
}

TEST(Installation, ScratchFolderIsTheWorkingDirectoryWhileEntered) {
  const fs::path before = fs::current_path();
  fs::path inside;
  {
    installation::ScratchFolder folder;
    folder.Enter();
    EXPECT_TRUE(fs::equivalent(fs::current_path(), folder.Path()));
    inside = folder.Path();
  }
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fs::exists(inside));
}

// ---------------------------------------------------------------------------------------------
// The fixtures' layouts.

bool HasLoneLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      return true;
  return false;
}

TEST(Fixtures, OriginalReleaseIsInTheOriginalLayout) {
  const Files files = installation::OriginalRelease();
  for (const auto& [path, bytes] : files)
    EXPECT_FALSE(HasLoneLf(bytes)) << path << " must be CR LF throughout";
  const std::string& civ = files.at(installation::CivilisationPath);
  EXPECT_NE(civ.find("\tCIV_PERSONALITY_MALE \"PERSONALITY_HORDE\"\r\n"), std::string::npos);
  EXPECT_LT(civ.find("BARBARIAN"), civ.find("LOWLANDER"));
  EXPECT_EQ(civ.find("PersonalityMale"), std::string::npos);
  const std::string& pers = files.at(installation::PersonalitiesPath);
  EXPECT_LT(pers.find("PERSONALITY_HORDE {"), pers.find("PERSONALITY_SCHOLAR {"));
  EXPECT_LT(pers.find('}'), pers.find("PERSONALITY_SCHOLAR")) << "the first record is flat";
  EXPECT_NE(files.at(installation::EnglishTablePath).find("Murderer\""), std::string::npos);
  const std::string& german = files.at("ctp2_data/german/gamedata/gl_str.txt");
  EXPECT_EQ(german.find("Murderer\""), std::string::npos);
  EXPECT_NE(german.find("PERSONALITY_HORDE_DESCRIPTION\t"), std::string::npos);
  EXPECT_NE(german.find('\xFC'), std::string::npos) << "German text in CP1252";
  EXPECT_TRUE(files.contains("Scenarios/NILE/scen0000/default/aidata/personalities.txt"));
  EXPECT_TRUE(files.contains("Scenarios/NILE/scen0000/default/gamedata/civilisation.txt"));
  EXPECT_TRUE(files.contains("Scenarios/NILE/scen0000/english/gamedata/gl_str.txt"));
  EXPECT_FALSE(files.contains("Scenarios/MARCHES/scen0000/default/aidata/personalities.txt"));
  EXPECT_TRUE(files.contains("Scenarios/MARCHES/scen0000/german/gamedata/gl_str.txt"));
  EXPECT_TRUE(files.contains("Scenarios/MARCHES/scen0000/english/gamedata/gl_str.txt"));
}

TEST(Fixtures, CommunityEditionIsInTheEditionLayout) {
  const Files files = installation::CommunityEdition();
  for (const auto& [path, bytes] : files)
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << path << " must be LF throughout";
  const std::string& civ = files.at(installation::CivilisationPath);
  const std::size_t first_record = civ.find("\n{");
  const std::size_t comment_male = civ.find("PersonalityMale");
  EXPECT_LT(comment_male, first_record) << "the header comment names the keys";
  EXPECT_LT(civ.find("PersonalityFemale"), first_record);
  EXPECT_EQ(civ.rfind('#', comment_male), civ.rfind('\n', comment_male) + 1);
  EXPECT_NE(civ.find("\tPersonalityMale\t\tPERSONALITY_HORDE\n"), std::string::npos);
  EXPECT_EQ(civ.find("CIV_PERSONALITY_MALE"), std::string::npos);
  const std::string& pers = files.at(installation::PersonalitiesPath);
  EXPECT_NE(pers.find("//"), std::string::npos);
  EXPECT_NE(pers.find("\n#"), std::string::npos);
  // Every record nests strategy blocks: as many "{" at a line's end as records, and one
  // per strategy line.
  int records = 0;
  for (std::size_t at = pers.find(" {\n"); at != std::string::npos; at = pers.find(" {\n", at + 1))
    ++records;
  EXPECT_EQ(records, 5);
  int blocks = 0;
  for (std::size_t at = pers.find("{  Strategy "); at != std::string::npos;
       at = pers.find("{  Strategy ", at + 1))
    ++blocks;
  EXPECT_GE(blocks, records * 21);
  EXPECT_NE(files.at(installation::StrategiesPath).find("\nSTRATEGY_ISLAND_SCIENTIST {"),
            std::string::npos);
  EXPECT_NE(files.at(installation::EnglishTablePath).find("Murderer\""), std::string::npos);
  EXPECT_TRUE(files.contains("ctp2_data/german/gamedata/gl_str.txt"));
}

TEST(Fixtures, Community2004MixesTheLayouts) {
  const Files files = installation::Community2004();
  EXPECT_EQ(files.at(installation::CivilisationPath),
            installation::OriginalRelease().at(installation::CivilisationPath));
  const std::string& pers = files.at(installation::PersonalitiesPath);
  EXPECT_LT(pers.find("{  Strategy "), pers.find('}')) << "the first record is nested";
  EXPECT_FALSE(HasLoneLf(pers));
  const std::string& strategies = files.at(installation::StrategiesPath);
  EXPECT_NE(strategies.find("\r\nSTRATEGY_ISLAND_NATION {"), std::string::npos);
  EXPECT_EQ(strategies.find("STRATEGY_ISLAND_MILITARIST"), std::string::npos);
  EXPECT_EQ(pers.find("STRATEGY_ISLAND_MILITARIST"), std::string::npos);
}

TEST(Fixtures, MainFilesAreTheThreeARunRewrites) {
  const Files main = installation::MainFilesOf(installation::OriginalRelease());
  ASSERT_EQ(main.size(), 3u);
  EXPECT_TRUE(main.contains(installation::CivilisationPath));
  EXPECT_TRUE(main.contains(installation::PersonalitiesPath));
  EXPECT_TRUE(main.contains(installation::EnglishTablePath));
}

// An enlarged installation is the same game with longer files: every file a run writes grows
// past the size asked for in its own line ends, holding what it held, and the game, the run's
// result and the number of leaders the run gives personalities to tell how it stands.
TEST(Fixtures, EnlargedInstallationsPlayAsBeforeWithLongFiles) {
  constexpr std::size_t Bytes = 100000;
  const std::pair<const char*, Files> installations[] = {
      {"OriginalRelease()", installation::OriginalRelease()},
      {"CommunityEdition()", installation::CommunityEdition()},
      {"Community2004()", installation::Community2004()},
      {"SampleGame()", installation::SampleGame()},
  };
  for (const auto& [name, files] : installations) {
    SCOPED_TRACE(name);
    const Files big = installation::Enlarged(files, Bytes);
    ASSERT_EQ(big.size(), files.size());
    const installation::Result small_run = installation::Model(files, 7);
    const installation::Result big_run = installation::Model(big, 7);
    ASSERT_EQ(small_run.outcome, installation::Outcome::Completed);
    ASSERT_EQ(big_run.outcome, installation::Outcome::Completed);
    EXPECT_EQ(big_run.written, small_run.written);
    EXPECT_EQ(big_run.generated, small_run.generated + 64) << "two leaders a civilisation more";

    for (const auto& [path, bytes] : files) {
      const std::string& now = big.at(path);
      const bool grows = path == installation::CivilisationPath ||
                         path == installation::PersonalitiesPath ||
                         path.ends_with("/gamedata/gl_str.txt");
      if (!grows) {
        EXPECT_EQ(now, bytes) << path;
        continue;
      }
      EXPECT_GE(now.size(), Bytes) << path;
      EXPECT_LT(now.size(), Bytes * 2) << path;
      const std::string eol = installation::syntax::LineEndOf(bytes);
      EXPECT_EQ(installation::syntax::LineEndOf(now), eol) << path;
      EXPECT_EQ(HasLoneLf(now), eol == "\n" || HasLoneLf(bytes)) << path;
      EXPECT_EQ(now.find("\r\n") != std::string::npos, eol == "\r\n") << path;
      EXPECT_NE(now.find(bytes), std::string::npos) << path << " lost what it held";
    }

    const installation::Problems before = installation::Check(files);
    EXPECT_EQ(installation::Regressions(before, installation::Check(big)),
              std::vector<std::string>{});
    EXPECT_EQ(installation::Regressions(before, installation::Check(big_run.files)),
              std::vector<std::string>{});
  }
}

} // namespace
