// The game's view of an installation and the check that every way to play it loads. The
// check is only worth something if it catches what breaks a game: each case below spoils one
// thing of a fixture and names the ways to play that must break, and no others.

#include "GameView.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using installation::Files;
using installation::View;

namespace {

TEST(GameView, ResolvesTheWayTheGameDoes) {
  const Files files = {
      {"ctp2_data/default/gamedata/civilisation.txt", ""},
      {"ctp2_data/english/gamedata/gl_str.txt", ""},
      {"ctp2_data/german/gamedata/gl_str.txt", ""},
      {"ctp2_data/german/gamedata/civilisation.txt", ""},
      {"Scenarios/S/one/default/gamedata/gl_str.txt", ""},
      {"Scenarios/S/one/german/gamedata/gl_str.txt", ""},
      {"Scenarios/S/two/default/aidata/personalities.txt", ""},
      {"ctp2_data/default/aidata/personalities.txt", ""},
  };
  struct Case {
    const char* context;
    const char* language;
    const char* relative;
    const char* expected;
  };
  const Case cases[] = {
      {"", "english", "gamedata/gl_str.txt", "ctp2_data/english/gamedata/gl_str.txt"},
      {"", "german", "gamedata/gl_str.txt", "ctp2_data/german/gamedata/gl_str.txt"},
      {"", "english", "gamedata/civilisation.txt", "ctp2_data/default/gamedata/civilisation.txt"},
      {"", "german", "gamedata/civilisation.txt", "ctp2_data/german/gamedata/civilisation.txt"},
      {"", "italian", "gamedata/gl_str.txt", ""},
      {"Scenarios/S/one", "german", "gamedata/gl_str.txt",
       "Scenarios/S/one/german/gamedata/gl_str.txt"},
      {"Scenarios/S/one", "english", "gamedata/gl_str.txt",
       "Scenarios/S/one/default/gamedata/gl_str.txt"},
      {"Scenarios/S/one", "english", "aidata/personalities.txt",
       "ctp2_data/default/aidata/personalities.txt"},
      {"Scenarios/S/two", "english", "aidata/personalities.txt",
       "Scenarios/S/two/default/aidata/personalities.txt"},
      {"Scenarios/S/two", "german", "gamedata/civilisation.txt",
       "ctp2_data/german/gamedata/civilisation.txt"},
      {"Scenarios/S/two", "english", "aidata/strategies.txt", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(installation::Resolve(files, c.context, c.language, c.relative), c.expected)
        << c.context << " " << c.language << " " << c.relative;
}

TEST(GameView, FindsEveryScenarioFolderAndLanguage) {
  const Files files = {
      {"ctp2_data/default/gamedata/gl_str.txt", ""}, // default is no language
      {"ctp2_data/english/gamedata/gl_str.txt", ""},
      {"ctp2_data/french/gamedata/other.txt", ""}, // no table: no language
      {"Scenarios/A/scen0000/italian/gamedata/gl_str.txt", ""},
      {"Scenarios/A/scen0001/default/gamedata/civilisation.txt", ""},
      {"Scenarios/B/readme.txt", ""}, // no scenario folder
      {"Scenarios/C/scen0000/x.txt", ""},
  };
  EXPECT_EQ(installation::ScenarioFolders(files),
            (std::vector<std::string>{"Scenarios/A/scen0000", "Scenarios/A/scen0001",
                                      "Scenarios/C/scen0000"}));
  EXPECT_EQ(installation::Contexts(files).front(), "");
  EXPECT_EQ(installation::Contexts(files).size(), 4u);
  EXPECT_EQ(installation::Languages(files), (std::vector<std::string>{"english", "italian"}));
}

TEST(InstallationCheck, HoldsOnEveryFixtureEverywhere) {
  const std::pair<const char*, Files> fixtures[] = {{"original", installation::OriginalRelease()},
                                                    {"edition", installation::CommunityEdition()},
                                                    {"2004", installation::Community2004()}};
  for (const auto& [name, files] : fixtures) {
    const installation::Problems problems = installation::Check(files);
    EXPECT_GE(problems.size(), 2u) << name;
    for (const auto& [view, list] : problems)
      EXPECT_TRUE(list.empty()) << name << ": " << installation::Describe(problems);
  }
  EXPECT_EQ(installation::Check(installation::OriginalRelease()).size(), 6u);
}

// Replaces the first what in the file at path (behind after, when given) with with; fails the
// test when what is not there.
void Change(Files& files, const std::string& path, const std::string& what, const std::string& with,
            const std::string& after = "") {
  ASSERT_TRUE(files.contains(path)) << path;
  std::string& bytes = files[path];
  const std::size_t at = bytes.find(what, after.empty() ? 0 : bytes.find(after));
  ASSERT_NE(at, std::string::npos) << what << " in " << path;
  bytes.replace(at, what.size(), with);
}

const std::string Main = "";
const std::string Nile = "Scenarios/NILE/scen0000";
const std::string Marches = "Scenarios/MARCHES/scen0000";
const std::string Harbour = "Scenarios/HARBOUR/scen0000";
const std::string MainCiv = installation::CivilisationPath;
const std::string MainPers = installation::PersonalitiesPath;
const std::string English = installation::EnglishTablePath;
const std::string German = "ctp2_data/german/gamedata/gl_str.txt";

// A personality a run could have written in the edition's layout, by hand: Minimal, Average,
// Scientist, Neutral, Chaotic, Evil.
const std::string Generated = "PERSONALITY_MINIMALAVERAGESCIENTISTNEUTRALCHAOTICEVIL";
const std::string GeneratedRecord =
    "\n\n" + Generated +
    " {\n"
    "  DefaultStrategy STRATEGY_SCIENTIST_DEFAULT\n\n"
    "  FullAttackStrategy       {  Strategy STRATEGY_ATTACK            Priority 250  }\n"
    "  BuildupStrengthStrategy  {  Strategy STRATEGY_DEFEND            Priority 75   }\n"
    "  SeigeCitiesStrategy      {  Strategy STRATEGY_SEIGE             Priority 200  }\n\n"
    "  LastStartTurn 75\n"
    "  StartStrategy            {  Strategy STRATEGY_CAREFUL_START     Priority 200  }\n\n"
    "  NuclearStrikeStrategy    {  Strategy STRATEGY_LAUNCH_NUKES      Priority 150  }\n"
    "  MinimumNukesStrategy     {  Strategy STRATEGY_MINIMAL_NUKES     Priority 100  }\n"
    "  LowNukesStrategy         {  Strategy STRATEGY_MINIMAL_NUKES     Priority 100  }\n"
    "  AverageNukesStrategy     {  Strategy STRATEGY_AVERAGE_NUKES     Priority 100  }\n"
    "  MaximumNukesStrategy     {  Strategy STRATEGY_MAXIMUM_NUKES     Priority 100  }\n\n"
    "  ExpansionStrategy        {  Strategy STRATEGY_SETTLE_COMPACT    Priority 1100 }\n"
    "  ExplorationStrategy      {  Strategy STRATEGY_EXPLORE_NEAR      Priority 1000 }\n\n"
    "  MaxIslandSize 100\n"
    "  IslandNationStrategy     {  Strategy STRATEGY_ISLAND_SCIENTIST  Priority 150  }\n\n"
    "  StartLowDefenceStrategy  {  Strategy STRATEGY_DEFENSE_NONE      Priority 800  }\n"
    "  StartHighDefenceStrategy {  Strategy STRATEGY_DEFENSE_VERY_LOW  Priority 800  }\n\n"
    "  DefenceNoneStrategy      {  Strategy STRATEGY_DEFENSE_NONE      Priority 800  }\n"
    "  DefenceVeryLowStrategy   {  Strategy STRATEGY_DEFENSE_NONE      Priority 800  }\n"
    "  DefenceLowStrategy       {  Strategy STRATEGY_DEFENSE_VERY_LOW  Priority 800  }\n"
    "  DefenceMediumStrategy    {  Strategy STRATEGY_DEFENSE_LOW       Priority 800  }\n"
    "  DefenceHighStrategy      {  Strategy STRATEGY_DEFENSE_MEDIUM    Priority 800  }\n"
    "  DefenceVeryHighStrategy  {  Strategy STRATEGY_DEFENSE_HIGH      Priority 800  }\n\n"
    "  CitiesOverLimit 1\n"
    "  OverCityLimitStrategy    {  Strategy STRATEGY_TOO_MANY_CITIES   Priority 2000 }\n"
    "  NoRevolutionStrategy     {  Strategy STRATEGY_NO_REVOLUTON      Priority 2000 }\n\n"
    "  Exploration: Minimal\n  Expansion: Average\n  Discovery: Scientist\n"
    "  Conquest: Neutral\n  Trustworthiness: Chaotic\n  Alignment: Evil\n\n"
    "  StrongGreeting DIP_GREETING_FIRST_FOREIGN_0\n  WeakGreeting DIP_GREETING_FIRST_FOREIGN_2\n\n"
    "  ThreatFollowThrough 0.71\n  Description " +
    Generated + "_DESCRIPTION\n}";

// A change inside that record only.
void ChangeGenerated(Files& files, const std::string& what, const std::string& with) {
  Change(files, MainPers, what, with, Generated + " {");
}

// The edition fixture with that record behind its own and a leader naming it; its description
// in every table, in the table's language.
Files EditionWithGenerated() {
  Files files = installation::CommunityEdition();
  files[MainPers] += GeneratedRecord;
  const std::string key = "\n" + Generated + "_DESCRIPTION \"";
  for (const std::string& table : {English, Harbour + "/english/gamedata/gl_str.txt"})
    files[table] += key + "Withdrawn, Untrustworthy Egoist\"";
  files[German] += key + "Einzelg\xE4nger, unzuverl\xE4ssiger Egoist\"";
  std::string& civ = files[MainCiv];
  civ.replace(civ.find("PERSONALITY_PILGRIM"), 19, Generated);
  return files;
}

struct Spoiled {
  const char* what;
  std::function<Files()> fixture;
  std::function<void(Files&)> spoil;
  std::set<View> broken; // exactly these ways to play break
  const char* mentions;  // in each of their problems
};

TEST(InstallationCheck, CatchesWhatBreaksAWayToPlay) {
  const auto original = [] { return installation::OriginalRelease(); };
  const auto edition = [] { return installation::CommunityEdition(); };
  const Spoiled cases[] = {
      {"a description missing from the English table",
       original,
       [](Files& f) { Change(f, English, "PERSONALITY_PILGRIM_DESCRIPTION", "PILGRIM_TEXT"); },
       {{Main, "english"}},
       "PERSONALITY_PILGRIM_DESCRIPTION"},
      {"a description of the game's own missing from the German table, used by a scenario "
       "with its own personalities",
       original,
       [](Files& f) { Change(f, German, "PERSONALITY_SCHOLAR_DESCRIPTION", "SCHOLAR_TEXT"); },
       {{Main, "german"}, {Nile, "german"}},
       "PERSONALITY_SCHOLAR_DESCRIPTION"},
      {"a record of the game's own dropped: the main game and a scenario playing with the main "
       "personalities name it",
       original,
       [](Files& f) { Change(f, MainPers, "PERSONALITY_WARLORD {", "PERSONALITY_WARLOCK {"); },
       {{Main, "english"}, {Main, "german"}, {Marches, "english"}, {Marches, "german"}},
       "PERSONALITY_WARLORD"},
      {"a scenario's own table lacking the barbarians' description",
       original,
       [](Files& f) {
         Change(f, Marches + "/german/gamedata/gl_str.txt", "PERSONALITY_HORDE_DESCRIPTION",
                "HORDE");
       },
       {{Marches, "german"}},
       "PERSONALITY_HORDE_DESCRIPTION"},
      {"a scenario's own record without its description",
       original,
       [](Files& f) {
         Change(f, Nile + "/english/gamedata/gl_str.txt", "PERSONALITY_PHARAOH_DESCRIPTION\t\t",
                "PERSONALITY_PHARAOH_DESCRIPTION\t\tGod-King ");
       },
       {{Nile, "english"}},
       "PERSONALITY_PHARAOH_DESCRIPTION"},
      {"a leader entry with an empty value",
       original,
       [](Files& f) {
         Change(f, MainCiv, "CIV_PERSONALITY_FEMALE \"PERSONALITY_MERCHANT\"",
                "CIV_PERSONALITY_FEMALE \"\"");
       },
       {{Main, "english"}, {Main, "german"}},
       "CIV_PERSONALITY_FEMALE"},
      {"a record that never closes",
       original,
       [](Files& f) { f[MainPers].pop_back(), f[MainPers].pop_back(), f[MainPers].pop_back(); },
       {{Main, "english"}, {Main, "german"}, {Marches, "english"}, {Marches, "german"}},
       "PERSONALITY_PILGRIM"},
      {"a leader entry inside a comment is none",
       original,
       [](Files& f) {
         Change(f, MainCiv, "# CIV_CITY_STYLE",
                "# CIV_PERSONALITY_MALE \"PERSONALITY_GONE\"\r\n# CIV_CITY_STYLE");
       },
       {},
       ""},
      {"a brace inside a comment is none",
       original,
       [](Files& f) {
         Change(f, MainPers, "PERSONALITY_SCHOLAR {",
                "// { opens nothing\r\nPERSONALITY_SCHOLAR {");
         Change(f, MainPers, "PERSONALITY_PILGRIM {",
                "# } closes nothing\r\nPERSONALITY_PILGRIM {");
       },
       {},
       ""},
      {"a bare edition value naming no record",
       edition,
       [](Files& f) {
         Change(f, MainCiv, "PersonalityMale\t\tPERSONALITY_MERCHANT",
                "PersonalityMale\t\tPERSONALITY_GONE");
       },
       {{Main, "english"}, {Main, "german"}, {Harbour, "english"}, {Harbour, "german"}},
       "PERSONALITY_GONE"},
      {"a quoted edition value naming no record",
       edition,
       [](Files& f) {
         Change(f, MainCiv, "PersonalityFemale\tPERSONALITY_PILGRIM",
                "PersonalityFemale\t\"PERSONALITY_GONE\"");
       },
       {{Main, "english"}, {Main, "german"}, {Harbour, "english"}, {Harbour, "german"}},
       "PERSONALITY_GONE"},
      {"a generated record as a run writes it", EditionWithGenerated, [](Files&) {}, {}, ""},
      {"a generated record missing a defence block",
       EditionWithGenerated,
       [](Files& f) {
         ChangeGenerated(
             f,
             "  DefenceLowStrategy       {  Strategy STRATEGY_DEFENSE_VERY_LOW  Priority 800  }\n"
             "  DefenceMediumStrategy",
             "  DefenceMediumStrategy");
       },
       {{Main, "english"}, {Main, "german"}, {Harbour, "english"}, {Harbour, "german"}},
       "5 of the 6 defence"},
      {"a generated record with three nuclear blocks",
       EditionWithGenerated,
       [](Files& f) {
         ChangeGenerated(
             f,
             "  LowNukesStrategy         {  Strategy STRATEGY_MINIMAL_NUKES     Priority 100  }\n",
             "");
       },
       {{Main, "english"}, {Main, "german"}, {Harbour, "english"}, {Harbour, "german"}},
       "3 of the 4 nuclear"},
      {"a generated record whose start does not follow its traits",
       EditionWithGenerated,
       [](Files& f) { ChangeGenerated(f, "STRATEGY_CAREFUL_START", "STRATEGY_AGRESSIVE_START"); },
       {{Main, "english"}, {Main, "german"}, {Harbour, "english"}, {Harbour, "german"}},
       "StartStrategy"},
      {"a generated record with the wrong defence ladder",
       EditionWithGenerated,
       [](Files& f) {
         ChangeGenerated(f, "DefenceVeryLowStrategy   {  Strategy STRATEGY_DEFENSE_NONE",
                         "DefenceVeryLowStrategy   {  Strategy STRATEGY_DEFENSE_VERY_LOW");
       },
       {{Main, "english"}, {Main, "german"}, {Harbour, "english"}, {Harbour, "german"}},
       "DefenceVeryLowStrategy"},
      {"a generated record without the nuclear strike its traits call for",
       EditionWithGenerated,
       [](Files& f) {
         ChangeGenerated(
             f,
             "  NuclearStrikeStrategy    {  Strategy STRATEGY_LAUNCH_NUKES      Priority 150  }\n",
             "");
       },
       {{Main, "english"}, {Main, "german"}, {Harbour, "english"}, {Harbour, "german"}},
       "NuclearStrikeStrategy"},
      {"a generated record with another default strategy",
       EditionWithGenerated,
       [](Files& f) {
         ChangeGenerated(f, "DefaultStrategy STRATEGY_SCIENTIST_DEFAULT",
                         "DefaultStrategy STRATEGY_ECONOMIC_DEFAULT");
       },
       {{Main, "english"}, {Main, "german"}, {Harbour, "english"}, {Harbour, "german"}},
       "DefaultStrategy"},
      {"a generated record naming a strategy a scenario's strategies.txt lacks",
       EditionWithGenerated,
       [](Files& f) {
         Change(f, Harbour + "/default/aidata/strategies.txt", "STRATEGY_ISLAND_SCIENTIST {",
                "STRATEGY_ISLAND_SCHOLAR {");
       },
       {{Harbour, "english"}, {Harbour, "german"}},
       "STRATEGY_ISLAND_SCIENTIST"},
      {"a generated record whose braces never close",
       EditionWithGenerated,
       [](Files& f) { f[MainPers].pop_back(); },
       {{Main, "english"}, {Main, "german"}, {Harbour, "english"}, {Harbour, "german"}},
       "never closes"},
      {"the edition's own records are not held to the rules",
       edition,
       [](Files& f) { Change(f, MainPers, "STRATEGY_CAREFUL_START", "STRATEGY_AGRESSIVE_START"); },
       {},
       ""},
  };
  for (const Spoiled& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = c.fixture();
    c.spoil(files);
    if (HasFatalFailure())
      return;
    for (const auto& [view, problems] : installation::Check(files)) {
      if (!c.broken.contains(view)) {
        EXPECT_TRUE(problems.empty()) << installation::Describe(view) << ": " << problems.front();
        continue;
      }
      ASSERT_FALSE(problems.empty()) << installation::Describe(view) << " should break";
      for (const std::string& problem : problems)
        EXPECT_NE(problem.find(c.mentions), std::string::npos) << problem;
    }
  }
}

TEST(InstallationCheck, RegressionsAreWhereItHeldBeforeOnly) {
  const installation::Problems before = {
      {{Main, "english"}, {}}, {{Main, "german"}, {"already broken"}}, {{Nile, "english"}, {}}};
  installation::Problems after = before;
  EXPECT_TRUE(installation::Regressions(before, after).empty());
  after[{Main, "german"}] = {"broken otherwise"};
  EXPECT_TRUE(installation::Regressions(before, after).empty());
  after[{Nile, "english"}] = {"new problem"};
  EXPECT_EQ(installation::Regressions(before, after),
            (std::vector<std::string>{"Scenarios/NILE/scen0000 in english: new problem"}));
  after.erase({Main, "english"});
  EXPECT_EQ(installation::Regressions(before, after).size(), 2u);
}

} // namespace
