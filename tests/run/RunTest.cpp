// The randomization run on small installations: what it reports, what the files hold afterwards
// (checked against the model of a run and, for the cases that matter, by hand), that every way
// to play still loads, and that whatever it refuses or fails at leaves the game as it was.

#include "Fixtures.h"
#include "GameView.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"
#include "RecordingHost.h"

#include "personality/RandomSource.h"
#include "platform/File.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using installation::Files;
using installation::Outcome;
using Shown = RecordingHost::Shown;

constexpr std::uint32_t kSeed = 20240601;
const std::string kCiv = installation::CivilisationPath;
const std::string kPers = installation::PersonalitiesPath;
const std::string kEnglish = installation::EnglishTablePath;
const std::string kGerman = "ctp2_data/german/gamedata/gl_str.txt";

std::string Record(const std::string& name, const std::string& male, const std::string& female) {
  std::string record = name + "\t#\r\n{\r\n\tCIV_LEADER_NAME " + name + "_LEADER\r\n";
  if (!male.empty())
    record += "\t" + male + "\r\n";
  if (!female.empty())
    record += "\t" + female + "\r\n";
  return record + "\tCIV_CITY_NAME " + name + "_CITY_1\r\n}\r\n\r\n";
}

std::string Leaders(const std::string& name, const std::string& value = "PERSONALITY_OLD") {
  return Record(name, "CIV_PERSONALITY_MALE \"" + value + "\"",
                "CIV_PERSONALITY_FEMALE \"" + value + "\"");
}

const std::string kBarbarians = Leaders("BARBARIAN", "PERSONALITY_KAHN");
const std::string kPersonalities = "# 2\r\n// barbarians first\r\n"
                                   "PERSONALITY_KAHN {\r\n  Exploration: Wide\r\n"
                                   "  Description PERSONALITY_KAHN_DESCRIPTION\r\n}\r\n\r\n"
                                   "PERSONALITY_OLD {\r\n  Exploration: Minimal\r\n"
                                   "  Description PERSONALITY_OLD_DESCRIPTION\r\n}\r\n";
const std::string kDescriptions = "TITLE\t\"Test\"\r\n"
                                  "PERSONALITY_KAHN_DESCRIPTION\t\"Bloodthirsty Murderer\"\r\n"
                                  "PERSONALITY_OLD_DESCRIPTION\t\"Old\"\r\n"
                                  "ADVANCE_X\t\"X\"\r\n";
const std::string kStandardCiv =
    "\t## civilisations\r\n3\r\n\r\n" + kBarbarians + Leaders("ROMAN") + Leaders("ZULU");

Files Game(const std::string& civ, const std::string& pers = kPersonalities,
           const std::string& gl = kDescriptions) {
  return {{kCiv, civ}, {kPers, pers}, {kEnglish, gl}};
}
Files WithCivilisation(const std::string& civ) {
  return Game(civ);
}
Files Standard() {
  return Game(kStandardCiv);
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// One run on a fresh folder holding game, with everything a test looks at afterwards.
struct Ran {
  RecordingHost host;
  Files after;
  installation::Result model;
  std::uint32_t low = 0, high = 0; // the generator after the run
  const std::string& At(const std::string& path) const { return after.at(path); }
};

Ran RunOn(const Files& game, std::uint32_t seed = kSeed) {
  Ran ran;
  {
    installation::GameFolder folder(game);
    RandomizationRun(ran.host, seed);
    ran.low = RandomSource::LowWord();
    ran.high = RandomSource::HighWord();
    ran.after = folder.Now();
  }
  ran.model = installation::Model(game, seed);
  return ran;
}

// A completed run: closed the window and showed nothing else, left no temporary, and wrote
// what the model says, having drawn as many personalities; every way to play that loaded
// still loads.
void ExpectCompleted(const Files& before, const Ran& ran) {
  EXPECT_EQ(ran.host.shown, (std::vector<Shown>{{Shown::Close, "", ""}}));
  ASSERT_EQ(ran.model.outcome, Outcome::Completed) << installation::Describe(ran.model.outcome);
  EXPECT_EQ(installation::FirstDifference(ran.after, ran.model.files), "");
  EXPECT_EQ(ran.low, RandomSource::LowWord());
  EXPECT_EQ(ran.high, RandomSource::HighWord());
  const std::vector<std::string> broken =
      installation::Regressions(installation::Check(before), installation::Check(ran.after));
  EXPECT_TRUE(broken.empty()) << broken.front();
}

// The boxes of a missing main file: the game's own line, alone in the plain message; and in
// the error box, after an empty line, where the file is missing and what to do.
void ExpectMissing(const RecordingHost& host, const std::string& name, const std::string& advice) {
  const std::string line = "File '" + name + "' not found";
  ASSERT_EQ(host.shown.size(), name == "gl_str.txt" ? 2u : 1u);
  if (name == "gl_str.txt") {
    EXPECT_EQ(host.shown.front(), (Shown{Shown::Message, line, ""}));
  }
  const Shown& box = host.shown.back();
  EXPECT_EQ(box.kind, Shown::ErrorBox);
  EXPECT_EQ(box.caption, "Error");
  EXPECT_TRUE(box.text.starts_with(line + "\n\n")) << box.text;
  EXPECT_NE(box.text.find(advice), std::string::npos) << box.text;
}

std::string Native(const std::string& path) {
  return installation::Utf8(installation::PathOf(path).make_preferred());
}

TEST(RunExistence, ReportsTheFirstMissingFileOnlyAndTouchesNothing) {
  struct Case {
    std::vector<std::string> missing;
    std::string reported;
  };
  const Case cases[] = {
      {{kCiv}, kCiv},
      {{kPers}, kPers},
      {{kEnglish}, kEnglish},
      {{kCiv, kPers, kEnglish}, kCiv},
      {{kPers, kEnglish}, kPers},
      {{kCiv, kEnglish}, kCiv},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.missing.front() + " and " + std::to_string(test.missing.size() - 1));
    Files game = installation::SampleGame();
    for (const std::string& path : test.missing)
      game.erase(path);
    installation::GameFolder folder(game);
    RecordingHost host;
    RandomizationRun(host, kSeed);
    ExpectMissing(host, installation::FileName(test.reported),
                  "'" + Native(test.reported) +
                      "' is missing from the game folder. Restore it from the game's CD, or "
                      "reinstall the game.");
    EXPECT_EQ(installation::FirstDifference(folder.Now(), game), "");
  }
}

TEST(RunExistence, SaysWhereToRestoreAMissingFileOrWhereToStartTheProgram) {
  // A copy kept by an earlier run: the box names it.
  {
    installation::GameFolder folder(installation::SampleGame());
    RecordingHost first;
    RandomizationRun(first, kSeed);
    ASSERT_TRUE(first.Closed());
    fs::remove(kEnglish);
    RecordingHost host;
    RandomizationRun(host, kSeed);
    ExpectMissing(host, "gl_str.txt",
                  "Restore it from its copy, '" + Native(installation::BackupOf(kEnglish)) +
                      "', or from the game's CD");
  }
  // No game folder at all, in a folder whose name is not ASCII: its name comes as it is.
  installation::ScratchFolder scratch;
  const fs::path elsewhere = scratch.Path() / installation::PathOf("Spiele \xC3\xBC");
  fs::create_directories(elsewhere / "Downloads");
  const fs::path previous = fs::current_path();
  fs::current_path(elsewhere);
  RecordingHost host;
  RandomizationRun(host, kSeed);
  const std::string started = platform::CurrentFolder();
  EXPECT_EQ(started, installation::Utf8(elsewhere));
  fs::current_path(previous);
  ExpectMissing(host, "civilisation.txt",
                "Quilmarch was started in '" + started +
                    "', which holds no ctp2_data folder. Start Quilmarch in the Call To Power II "
                    "folder, the one that holds ctp2_data.");
  EXPECT_NE(host.shown.back().text.find("Spiele \xC3\xBC"), std::string::npos);
  EXPECT_FALSE(fs::exists(elsewhere / installation::BackupFolder)) << "made outside a game";
}

// Only a file at a copy's path in the backup is a copy to restore from: a link there may lead
// anywhere, even back to the missing file's own place, and a folder holds nothing to restore.
TEST(RunExistence, NamesOnlyAFileInTheBackupAsTheCopyToRestoreFrom) {
  struct Case {
    const char* name;
    bool (*plant)(const fs::path& copy); // false: this system cannot make it
    bool named;
  };
  const Case cases[] = {
      {"the copy an earlier run kept", [](const fs::path&) { return true; }, true},
      {"a link to a file",
       [](const fs::path& copy) {
         fs::remove(copy);
         installation::Write({{"elsewhere.txt", kDescriptions}}, fs::current_path());
         std::error_code error;
         fs::create_symlink(fs::current_path() / "elsewhere.txt", copy, error);
         return !error;
       },
       false},
      {"a link to the missing file's place",
       [](const fs::path& copy) {
         fs::remove(copy);
         std::error_code error;
         fs::create_symlink(fs::current_path() / kEnglish, copy, error);
         return !error;
       },
       false},
      {"a folder",
       [](const fs::path& copy) {
         fs::remove(copy);
         return fs::create_directory(copy);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    installation::GameFolder folder(installation::SampleGame());
    RecordingHost first;
    RandomizationRun(first, kSeed);
    ASSERT_TRUE(first.Closed());
    fs::remove(kEnglish);
    if (!c.plant(installation::BackupOf(kEnglish)))
      continue;
    RecordingHost host;
    RandomizationRun(host, kSeed);
    ExpectMissing(host, "gl_str.txt",
                  c.named
                      ? "Restore it from its copy, '" + Native(installation::BackupOf(kEnglish)) +
                            "', or from the game's CD, then press Yes again."
                      : "Restore it from the game's CD, or reinstall the game.");
  }
}

TEST(RunExistence, AFolderIsNoDataFile) {
  installation::GameFolder folder(Standard());
  fs::remove(kPers);
  fs::create_directory(kPers);
  RecordingHost host;
  RandomizationRun(host, kSeed);
  ExpectMissing(host, "personalities.txt", "is missing from the game folder");
  EXPECT_TRUE(folder.Temporaries().empty());
}

TEST(RunExistence, PressingYesAgainAfterAMissingFileRunsAnew) {
  Files game = Standard();
  game.erase(kEnglish);
  installation::GameFolder folder(game);
  RecordingHost first;
  RandomizationRun(first, kSeed);
  ASSERT_EQ(first.shown.size(), 2u);
  installation::Write({{kEnglish, kDescriptions}}, folder.Root());
  RecordingHost second;
  RandomizationRun(second, kSeed);
  EXPECT_TRUE(second.Closed());
  EXPECT_EQ(folder.Now(), installation::Model(Standard(), kSeed).files);
}

TEST(Run, RewritesTheSampleGameAndEveryTableItShips) {
  const Files sample = installation::SampleGame();
  const Ran ran = RunOn(sample);
  ExpectCompleted(sample, ran);
  // Five civilisations follow the barbarians: ten personalities, every one named in the tables
  // of both languages, of the main game and of the scenario that plays with its personalities.
  EXPECT_EQ(ran.model.generated, 10);
  EXPECT_EQ(Count(ran.At(kCiv), "\"PERSONALITY_KAHN\""), 2);
  for (const std::string& table :
       {kEnglish, kGerman, std::string("Scenarios/SAMPLE/scen0000/english/gamedata/gl_str.txt"),
        std::string("Scenarios/SAMPLE/scen0000/german/gamedata/gl_str.txt")}) {
    EXPECT_EQ(Count(ran.At(table), "_DESCRIPTION \""), ran.model.distinct) << table;
    EXPECT_EQ(Count(ran.At(table), "PERSONALITY_WARLORD_DESCRIPTION"), 1) << table;
  }
  // The game's own personalities stay; the scenario with its own is not touched.
  EXPECT_EQ(Count(ran.At(kPers), "PERSONALITY_WARLORD {"), 1);
  EXPECT_EQ(Count(ran.At(kPers), "\r\n\r\nPERSONALITY_"), ran.model.distinct + 3);
  for (const auto& [path, bytes] : sample)
    if (path.starts_with("Scenarios/SAMPLE/scen0001/")) {
      EXPECT_EQ(ran.At(path), bytes) << path;
    }
}

TEST(Run, WritesTheWorkedPersonalityIntoEveryFile) {
  // Seed 12345 makes MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL first.
  Files game = Game(kBarbarians + Record("ROMAN", "CIV_PERSONALITY_MALE \"PERSONALITY_OLD\"",
                                         "CIV_PERSONALITY_FEMALE \"PERSONALITY_OLD\""),
                    "PERSONALITY_KAHN {\r\n  Description PERSONALITY_KAHN_DESCRIPTION\r\n}\r\n"
                    "PERSONALITY_OLD {\r\n}\r\n",
                    "K\t\"Murderer\"\r\nPERSONALITY_OLD_DESCRIPTION\t\"Old\"\r\nEND\r\n");
  game[kGerman] = "PERSONALITY_KAHN_DESCRIPTION  \"M\xf6rder\"  # kept\nEND\n";
  const Ran ran = RunOn(game, 12345);
  ExpectCompleted(game, ran);
  const std::string name = "MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL";
  const std::string key = "PERSONALITY_" + name + "_DESCRIPTION \"";
  const std::string line = key + "Expansive, Responsible Person\"";
  EXPECT_NE(ran.At(kCiv).find("\tCIV_PERSONALITY_MALE \"PERSONALITY_" + name + "\"\r\n"),
            std::string::npos);
  EXPECT_TRUE(ran.At(kCiv).starts_with(kBarbarians));
  EXPECT_TRUE(ran.At(kPers).starts_with("PERSONALITY_KAHN {\r\n  Description "
                                        "PERSONALITY_KAHN_DESCRIPTION\r\n}\r\n\r\nPERSONALITY_" +
                                        name + "{\r\n  Exploration: Medium\r\n"));
  EXPECT_TRUE(ran.At(kPers).ends_with("}\r\nPERSONALITY_OLD {\r\n}\r\n"));
  EXPECT_TRUE(ran.At(kEnglish).starts_with("K\t\"Murderer\"\r\n" + line));
  EXPECT_TRUE(ran.At(kEnglish).ends_with("\"\r\nPERSONALITY_OLD_DESCRIPTION\t\"Old\"\r\nEND\r\n"));
  // Behind the barbarians' value, in that table's own line ends.
  EXPECT_TRUE(ran.At(kGerman).starts_with("PERSONALITY_KAHN_DESCRIPTION  \"M\xf6rder\"\n" + key +
                                          "Expansionist, verl\xE4sslicher Mensch\""));
  EXPECT_TRUE(ran.At(kGerman).ends_with("\"  # kept\nEND\n"));
}

TEST(Run, DescribesEachTableInItsFoldersLanguage) {
  // Seed 12345 makes MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL first.
  const std::string head = "PERSONALITY_KAHN_DESCRIPTION\t\"Barbar\"\r\n";
  const std::string name = "MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL";
  const std::string scenario = "Scenarios/GAUL/scen0000/";
  const struct {
    std::string table;
    const char* label;
  } cases[] = {
      {kGerman, "Expansionist, verl\xE4sslicher Mensch"},
      {"ctp2_data/italian/gamedata/gl_str.txt", "Espansionista, persona responsabile"},
      {"ctp2_data/czech/gamedata/gl_str.txt", "Expansive, Responsible Person"},
      {scenario + "french/gamedata/gl_str.txt", "Expansionniste, personne responsable"},
      {scenario + "German/gamedata/gl_str.txt", "Expansionist, verl\xE4sslicher Mensch"},
      {scenario + "SPANISH/gamedata/gl_str.txt", "Expansionista, persona responsable"},
      {scenario + "polish/gamedata/gl_str.txt", "Expansive, Responsible Person"},
      {scenario + "default/gamedata/gl_str.txt", "Expansive, Responsible Person"},
  };
  Files game = Game(kBarbarians + Leaders("ROMAN"));
  for (const auto& c : cases)
    game[c.table] = head;
  const Ran ran = RunOn(game, 12345);
  ExpectCompleted(game, ran);
  for (const auto& c : cases) {
    const std::string first_line =
        head + "PERSONALITY_" + name + "_DESCRIPTION \"" + c.label + "\"\r\n";
    EXPECT_EQ(ran.At(c.table).substr(0, first_line.size()), first_line) << c.table;
  }
}

struct EdgeCase {
  const char* name;
  Files game;
  std::function<void(const Ran&)> check;
};

// game with text inserted into its personalities.txt before the first occurrence of before.
Files Inserted(Files game, const std::string& before, const std::string& text) {
  std::string& personalities = game[kPers];
  const std::size_t at = personalities.find(before);
  EXPECT_NE(at, std::string::npos) << before;
  personalities.insert(at == std::string::npos ? 0 : at, text);
  return game;
}

// A comment before the barbarians' Description line: the key is still found, and each table
// of another language or scenario gets one new line per new personality.
EdgeCase CommentBeforeTheBarbariansKey(const char* name, const Files& fixture,
                                       const std::string& before, const std::string& comment,
                                       std::vector<std::string> tables) {
  const Files game = Inserted(fixture, before, comment);
  return {name, game, [game, tables](const Ran& ran) {
            for (const std::string& table : tables)
              EXPECT_EQ(Count(ran.At(table), "_DESCRIPTION \"") -
                            Count(game.at(table), "_DESCRIPTION \""),
                        ran.model.distinct)
                  << table;
          }};
}

// A scenario that plays with personalities of its own, whose strategies.txt lacks a strategy
// that new records may name: it is never read against the main personalities.
Files ScenarioOfItsOwnLackingAStrategy() {
  Files game = installation::CommunityEdition();
  const std::string own = "Scenarios/ISLES/scen0000/";
  game[own + "default/gamedata/civilisation.txt"] = game.at(kCiv);
  game[own + "default/aidata/personalities.txt"] = game.at(kPers);
  game[own + "english/gamedata/gl_str.txt"] = game.at(kEnglish);
  std::string strategies = game.at(installation::StrategiesPath);
  const std::size_t from = strategies.find("STRATEGY_DIPLOMATIC_DEFAULT {");
  EXPECT_NE(from, std::string::npos);
  strategies.erase(from, strategies.find("}\n", from) + 2 - from);
  game[own + "default/aidata/strategies.txt"] = strategies;
  return game;
}

std::vector<EdgeCase> EdgeCases() {
  std::string many = kBarbarians;
  for (int i = 0; i < 80; ++i)
    many += Leaders("CIV" + std::to_string(i));
  const std::string generated = "PERSONALITY_MINIMALAVERAGEMILITARYPASSIVELAWFULGOOD";
  const std::string edition_description = "  Description PERSONALITY_HORDE_DESCRIPTION";
  const std::vector<std::string> edition_tables = {
      kGerman, "Scenarios/HARBOUR/scen0000/english/gamedata/gl_str.txt"};
  const Files own = ScenarioOfItsOwnLackingAStrategy();
  return {
      CommentBeforeTheBarbariansKey("ALineCommentBeforeTheBarbariansKey",
                                    installation::CommunityEdition(), edition_description,
                                    "  // how every table names them\n", edition_tables),
      CommentBeforeTheBarbariansKey("AHashCommentBeforeTheBarbariansKey",
                                    installation::CommunityEdition(), edition_description,
                                    "# how every table names them\n", edition_tables),
      CommentBeforeTheBarbariansKey("ACommentEndsTheLineBeforeTheBarbariansKey",
                                    installation::CommunityEdition(), "\n" + edition_description,
                                    " // they mean it", edition_tables),
      CommentBeforeTheBarbariansKey(
          "ACommentEndsTheLineBeforeTheBarbariansKeyInCrLf", installation::SampleGame(),
          "\r\n  Description PERSONALITY_KAHN_DESCRIPTION", "\t# they mean it",
          {kGerman, "Scenarios/SAMPLE/scen0000/english/gamedata/gl_str.txt",
           "Scenarios/SAMPLE/scen0000/german/gamedata/gl_str.txt"}),
      {"AScenarioOfItsOwnWithStrategiesLackingOneIsLeftAlone", own,
       [own](const Ran& ran) {
         for (const auto& [path, bytes] : own) {
           if (path.starts_with("Scenarios/ISLES/")) {
             EXPECT_EQ(ran.At(path), bytes) << path;
           }
         }
       }},
      {"SeveralBlanksOrATabBeforeTheQuote",
       WithCivilisation(
           kBarbarians +
           Record("A", "CIV_PERSONALITY_MALE\t\"PERSONALITY_OLD\"",
                  "CIV_PERSONALITY_FEMALE    \"PERSONALITY_OLD\"") +
           Record("B", "CIV_PERSONALITY_MALE \t \"X\"", "CIV_PERSONALITY_FEMALE\"X\"")),
       [](const Ran& ran) {
         EXPECT_EQ(Count(ran.At(kCiv), "CIV_PERSONALITY_MALE \"PERSONALITY_"), 3);
         EXPECT_EQ(Count(ran.At(kCiv), "CIV_PERSONALITY_FEMALE \"PERSONALITY_"), 3);
         EXPECT_EQ(Count(ran.At(kCiv), "\t\""), 0);
       }},
      {"EmptyValue",
       WithCivilisation(kBarbarians +
                        Record("A", "CIV_PERSONALITY_MALE \"\"", "CIV_PERSONALITY_FEMALE \"\"")),
       [](const Ran& ran) {
         EXPECT_EQ(Count(ran.At(kCiv), "\"\""), 0);
         EXPECT_EQ(Count(ran.At(kCiv), "_FEMALE \"PERSONALITY_"), 2);
       }},
      {"DuplicateTraitsKeepGeneratedGrowing", WithCivilisation(many),
       [](const Ran& ran) {
         EXPECT_EQ(ran.model.generated, 160);
         EXPECT_LT(ran.model.distinct, ran.model.generated); // 160 draws of 810: repeats
         EXPECT_EQ(Count(ran.At(kPers), "\r\n\r\nPERSONALITY_"), ran.model.distinct + 1);
         EXPECT_EQ(Count(ran.At(kEnglish), "_DESCRIPTION \""), ran.model.distinct);
         EXPECT_EQ(Count(ran.At(kCiv), "\"PERSONALITY_"), 162);
       }},
      {"LastRecordWithoutFemaleEntry",
       WithCivilisation(kBarbarians + Leaders("A") +
                        Record("B", "CIV_PERSONALITY_MALE \"PERSONALITY_OLD\"", "")),
       [](const Ran& ran) {
         EXPECT_EQ(ran.model.generated, 3);
         EXPECT_TRUE(ran.At(kCiv).ends_with("B_CITY_1\r\n}\r\n\r\n"));
       }},
      {"OnlyTheBarbarians", WithCivilisation(kBarbarians),
       [](const Ran& ran) {
         EXPECT_EQ(ran.At(kCiv), kBarbarians);
         EXPECT_EQ(ran.At(kPers), kPersonalities);
         EXPECT_EQ(ran.At(kEnglish), kDescriptions);
       }},
      {"GlStrWithoutAnchor",
       Game(kStandardCiv, kPersonalities, "A\t\"a\"\r\nPERSONALITY_OLD\t\"old\"\r\n"),
       [](const Ran& ran) {
         EXPECT_TRUE(ran.At(kEnglish).starts_with("A\t\"a\"\r\nPERSONALITY_OLD\t\"old\"\r\n"
                                                  "\r\nPERSONALITY_"));
       }},
      {"EmptyGlStr", Game(kStandardCiv, kPersonalities, ""),
       [](const Ran& ran) { EXPECT_TRUE(ran.At(kEnglish).starts_with("\r\nPERSONALITY_")); }},
      {"EarlierRunsLinesGoTheGamesStay",
       Game(kStandardCiv, kPersonalities,
            "X \"Murderer\"\r\n  " + generated + "_DESCRIPTION\t\"a\"\r\nKEPT\r\n" +
                "PERSONALITY_GHANDI_DESCRIPTION\t\"Kept\"\r\nCIV_" + generated +
                "_DESCRIPTION \"inside a word\"\r\nPERSONALITY_NOTONEOFTHEM_DESCRIPTION \"k\"\r\n" +
                generated + "_DESCRIPTION\t\"b\""),
       [generated](const Ran& ran) {
         EXPECT_TRUE(ran.At(kEnglish).ends_with(
             "\"\r\n  KEPT\r\nPERSONALITY_GHANDI_DESCRIPTION\t\"Kept\"\r\nCIV_" + generated +
             "_DESCRIPTION \"inside a word\"\r\nPERSONALITY_NOTONEOFTHEM_DESCRIPTION \"k\"\r\n"));
       }},
      {"EarlierRunsRecordAmongTheGamesOwn",
       Game(kStandardCiv, kPersonalities + "\r\n" + generated +
                              " {\r\n  // a } in a comment\r\n}\r\n" +
                              "# a { in a comment\r\nPERSONALITY_GHANDI {\r\n}\r\n"),
       [generated](const Ran& ran) {
         EXPECT_EQ(Count(ran.At(kPers), generated + " {"), 0);
         EXPECT_TRUE(ran.At(kPers).ends_with(
             "PERSONALITY_OLD {\r\n  Exploration: Minimal\r\n"
             "  Description PERSONALITY_OLD_DESCRIPTION\r\n}\r\n# a { in a comment\r\n"
             "PERSONALITY_GHANDI {\r\n}\r\n"));
       }},
      {"PersonalityBeforeTheAnchorStays",
       Game(kStandardCiv, kPersonalities,
            "PERSONALITY_EARLY\t\"e\"\r\nX \"Murderer\"\r\nCIV_PERSONALITY_WORD \"w\"\r\nEND\r\n"),
       [](const Ran& ran) {
         EXPECT_TRUE(ran.At(kEnglish).starts_with("PERSONALITY_EARLY\t\"e\"\r\n"));
         EXPECT_TRUE(ran.At(kEnglish).ends_with("\"\r\nCIV_PERSONALITY_WORD \"w\"\r\nEND\r\n"));
       }},
      {"FilesWithLfLineEndsGetLfLines",
       Game("BARBARIAN\n{\n\tCIV_PERSONALITY_MALE \"P\"\n\tCIV_PERSONALITY_FEMALE "
            "\"P\"\n}\nA\n{\n\tCIV_PERSONALITY_MALE \"Q\"\n\tCIV_PERSONALITY_FEMALE \"Q\"\n}\n",
            "PERSONALITY_KAHN {\n}\n",
            "T\t\"t\"\nK\t\"Murderer\"\nPERSONALITY_OLD\t\"o\"\nADVANCE_A\t\"a\"\n"),
       [](const Ran& ran) {
         EXPECT_EQ(ran.model.generated, 2);
         EXPECT_EQ(Count(ran.At(kPers), "\r"), 0);
         EXPECT_EQ(Count(ran.At(kEnglish), "\r"), 0);
         EXPECT_TRUE(ran.At(kEnglish).ends_with("\"\nPERSONALITY_OLD\t\"o\"\nADVANCE_A\t\"a\"\n"));
       }},
      {"TableWithoutTheBarbariansKeyStays",
       [] {
         Files game = Standard();
         game[kGerman] = "TITEL\t\"Test\"\r\nPERSONALITY_OLD_DESCRIPTION\t\"Alt\"\r\n";
         return game;
       }(),
       [](const Ran& ran) {
         EXPECT_EQ(ran.At(kGerman), "TITEL\t\"Test\"\r\nPERSONALITY_OLD_DESCRIPTION\t\"Alt\"\r\n");
       }},
  };
}

TEST(Run, EdgeCasesAgreeWithTheModelAndByHand) {
  for (const EdgeCase& edge : EdgeCases()) {
    SCOPED_TRACE(edge.name);
    const Ran ran = RunOn(edge.game);
    ExpectCompleted(edge.game, ran);
    edge.check(ran);
  }
}

TEST(Run, LaterRunsKeepWhatTheGameLoadsUntilTheirLastReplaceAndNothingOlder) {
  using Names = std::set<std::string, std::less<>>;
  const auto joined = [](Names a, const Names& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  for (const Files& game : {installation::SampleGame(), installation::OriginalRelease(),
                            installation::CommunityEdition(), installation::Community2004()}) {
    installation::GameFolder folder(game);
    // The personalities each run gave, as its civilisation.txt names them.
    std::vector<Names> sets;
    Files before = game;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("run " + std::to_string(seed));
      RecordingHost run;
      RandomizationRun(run, seed);
      ASSERT_TRUE(run.Closed());
      const Files after = folder.Now();
      const installation::Result model = installation::Model(before, seed);
      EXPECT_EQ(installation::FirstDifference(after, model.files), "");
      sets.push_back(installation::GeneratedNamed(after.at(installation::CivilisationPath)));
      ASSERT_FALSE(sets.back().empty());
      const std::size_t n = sets.size();
      // personalities.txt: this run's and the one's before, which the old civilisation.txt
      // names; the tables: besides, those of every record of the old personalities.txt.
      const Names records = n == 1 ? sets[0] : joined(sets[n - 1], sets[n - 2]);
      EXPECT_EQ(installation::GeneratedRecords(after.at(installation::PersonalitiesPath)), records);
      const Names described = n < 3 ? records : joined(records, sets[n - 3]);
      for (const std::string& path : model.written) {
        if (!path.ends_with("gl_str.txt"))
          continue;
        EXPECT_EQ(installation::GeneratedDescriptions(after.at(path)), described) << path;
      }
      before = after;
    }
  }
}

struct RefusalCase {
  const char* name;
  Files game;
  Outcome outcome;
  std::string says;
};

std::vector<RefusalCase> RefusalCases() {
  const std::string nested = "PERSONALITY_KAHN {\r\n  FullAttackStrategy {\r\n    Priority 250\r\n"
                             "  }\r\n  Description PERSONALITY_KAHN_DESCRIPTION\r\n}\r\n";
  Files scenario = Standard();
  scenario["Scenarios/OWN/scen0000/default/aidata/personalities.txt"] = kPersonalities;
  Files scenario_strategies = Game(kStandardCiv, nested);
  scenario_strategies[installation::StrategiesPath] =
      installation::CommunityEdition().at(installation::StrategiesPath);
  scenario_strategies["Scenarios/WAR/scen0000/default/aidata/strategies.txt"] =
      "STRATEGY_ATTACK {\r\n}\r\n";
  return {
      {"BothSpellings",
       WithCivilisation(kBarbarians + Record("A", "PersonalityMale PERSONALITY_OLD",
                                             "PersonalityFemale PERSONALITY_OLD")),
       Outcome::BothSpellings,
       "civilisation.txt has leader entries written as CIV_PERSONALITY_MALE and others written "
       "as PersonalityMale (line 12)"},
      {"EmptyCivilisation", WithCivilisation(""), Outcome::NoHeadAnchor, "has no leader entry"},
      {"TabBeforeTheBarbariansQuote",
       WithCivilisation(Record("BARBARIAN", "CIV_PERSONALITY_MALE\t\"PERSONALITY_KAHN\"",
                               "CIV_PERSONALITY_FEMALE \"PERSONALITY_KAHN\"") +
                        Leaders("A")),
       Outcome::MaleBeforeAnchor,
       "first CIV_PERSONALITY_MALE (line 4) is not an entry written as CIV_PERSONALITY_MALE, one "
       "blank and a quoted value. Line 4 reads:\n\n    CIV_PERSONALITY_MALE\t\"PERSONALITY_KAHN\""},
      {"MaleKeyInACommentBeforeTheBarbarians",
       WithCivilisation("# CIV_PERSONALITY_MALE names a personality\r\n" + kBarbarians),
       Outcome::MaleBeforeAnchor,
       "Line 1 reads:\n\n    # CIV_PERSONALITY_MALE names a personality\n\n"},
      {"ALineInTheGamesCodePage",
       WithCivilisation("# Anf\xFChrer \x84Kahn\x93 \x80 CIV_PERSONALITY_MALE\r\n" + kBarbarians),
       Outcome::MaleBeforeAnchor,
       "Line 1 reads:\n\n    # Anf\xC3\xBChrer \xE2\x80\x9EKahn\xE2\x80\x9C \xE2\x82\xAC "
       "CIV_PERSONALITY_MALE\n\n"},
      {"RecordWithoutFemaleBeforeAnother",
       WithCivilisation(kBarbarians + Record("A", "CIV_PERSONALITY_MALE \"P\"", "") + Leaders("B")),
       Outcome::FemaleMissing, "male leader entry (line 12) has no female leader entry"},
      {"SomethingElseBeforeTheQuote",
       WithCivilisation(kBarbarians + Record("A", "CIV_PERSONALITY_MALE = \"PERSONALITY_OLD\"",
                                             "CIV_PERSONALITY_FEMALE \"P\"")),
       Outcome::UnquotedValue,
       "leader entry (line 12) has no value in double quotes right after its key. Line 12 "
       "reads:\n\n    CIV_PERSONALITY_MALE = \"PERSONALITY_OLD\""},
      {"LineEndBeforeTheOpeningQuote",
       WithCivilisation(kBarbarians + Record("A", "CIV_PERSONALITY_MALE \"P\"",
                                             "CIV_PERSONALITY_FEMALE\r\n\t\"P\"")),
       Outcome::UnquotedValue, "leader entry (line 13)"},
      {"LineEndBeforeTheClosingQuote",
       WithCivilisation(kBarbarians + Record("A", "CIV_PERSONALITY_MALE \"P", "") + Leaders("B")),
       Outcome::UnquotedValue, "no value in double quotes"},
      {"EndOfFileBeforeTheClosingQuote",
       WithCivilisation(kBarbarians + "A\r\n{\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_"),
       Outcome::UnquotedValue, "no value in double quotes"},
      {"EditionKeyWithoutValue",
       WithCivilisation("B {\n\tPersonalityMale\tPERSONALITY_KAHN\n\tPersonalityFemale\t"
                        "PERSONALITY_KAHN\n}\nA {\n\tPersonalityMale\t\t# none\n}\n"),
       Outcome::MissingValue, "leader entry (line 6) has no value after its key"},
      {"EarlierRunsRecordThatNeverCloses",
       Game(kStandardCiv, kPersonalities +
                              "PERSONALITY_MINIMALAVERAGEMILITARYPASSIVELAWFULGOOD {\r\n"
                              "  Exploration: Minimal\r\nPERSONALITY_GHANDI {\r\n}\r\n"),
       Outcome::UnclosedRecord, "personalities.txt the record (line 12) never ends"},
      {"EmptyPersonalities", Game(kStandardCiv, ""), Outcome::NoRecord,
       "personalities.txt holds no personality"},
      {"PersonalitiesWithoutClosingBrace", Game(kStandardCiv, "# none\r\nPERSONALITY_KAHN {\r\n"),
       Outcome::NoRecord, "personalities.txt holds no personality"},
      {"PersonalitiesWithBracesButNoName",
       Game(kStandardCiv, "# KAHN {\r\n{\r\n  Description PERSONALITY_KAHN_DESCRIPTION\r\n}\r\n"),
       Outcome::NoRecord, "personalities.txt holds no personality"},
      {"ScenarioWithPersonalitiesButNoCivilisation", scenario, Outcome::ScenarioWithoutCivilisation,
       "has a personalities.txt of its own but no "
       "civilisation.txt"},
      {"NestedRecordsWithoutStrategies", Game(kStandardCiv, nested), Outcome::MissingStrategies,
       "strategies.txt' is missing"},
      {"ScenarioStrategiesLackingSome", scenario_strategies, Outcome::ScenarioMissingStrategies,
       "plays with the game's personalities.txt but has a "
       "strategies.txt of its own, which does not define "
       "STRATEGY_AGRESSIVE_START"},
  };
}

// What the player can do about each refusal: restore the damaged file (no run kept a copy
// here), or move the scenario out of the way.
std::string AdviceOn(Outcome outcome) {
  const auto restore = [](const std::string& path) {
    return "Restore '" + Native(path) + "' from the game's CD, or reinstall the game";
  };
  switch (outcome) {
  case Outcome::UnclosedRecord:
  case Outcome::NoRecord:
    return restore(kPers);
  case Outcome::MissingStrategies:
    return restore(installation::StrategiesPath);
  case Outcome::ScenarioWithoutCivilisation:
    return "Move the folder '" + Native("Scenarios/OWN") +
           "' out of Scenarios, or copy the game's original civilisation.txt (from the game's "
           "CD) into '" +
           Native("Scenarios/OWN/scen0000/default/gamedata") + "'";
  case Outcome::ScenarioMissingStrategies:
    return "Move the folder '" + Native("Scenarios/WAR") + "' out of Scenarios";
  default:
    return restore(kCiv);
  }
}

TEST(RunRefuses, CasesThatWouldLeaveAWayToPlayBrokenAndChangesNothing) {
  for (const RefusalCase& refusal : RefusalCases()) {
    SCOPED_TRACE(refusal.name);
    const Ran ran = RunOn(refusal.game);
    EXPECT_EQ(ran.model.outcome, refusal.outcome) << installation::Describe(ran.model.outcome);
    const std::string error = ran.host.OnlyError();
    EXPECT_NE(error.find(refusal.says), std::string::npos) << error;
    EXPECT_NE(error.find("Nothing was changed"), std::string::npos) << error;
    EXPECT_NE(error.find(AdviceOn(refusal.outcome)), std::string::npos) << error;
    EXPECT_EQ(installation::NotUnchanged(refusal.game, ran.after), std::vector<std::string>{});
  }
}

TEST(RunTemporaries, AreCreatedFreshAndNeverWrittenThroughALink) {
  installation::GameFolder folder(Standard());
  const fs::path outside = folder.Root() / "outside.txt";
  installation::Write(
      {{"outside.txt", "not the game's\r\n"}, {installation::TempOf(kCiv), "left by a crash"}},
      folder.Root());
  std::error_code no_links;
  fs::create_symlink(outside, installation::TempOf(kEnglish), no_links);
  RecordingHost host;
  RandomizationRun(host, kSeed);
  EXPECT_TRUE(host.Closed());
  Files expected = installation::Model(Standard(), kSeed).files;
  expected["outside.txt"] = "not the game's\r\n";
  EXPECT_EQ(installation::FirstDifference(folder.Now(), expected), "");
  EXPECT_FALSE(fs::is_symlink(kEnglish));
  if (no_links)
    GTEST_SKIP() << "no symbolic links here: " << no_links.message();
}

TEST(IsInList, ComparesTraitsWithEveryElement) {
  RandomSource::Seed(7);
  PersonList list;
  auto person = std::make_unique<TPerson>();
  EXPECT_FALSE(IsInList(person.get(), &list));
  for (int i = 0; i < 5; ++i) {
    auto other = std::make_unique<TPerson>();
    other->Choice[0] = (person->Choice[0] + 1) % 3;
    list.push_back(std::move(other));
  }
  EXPECT_FALSE(IsInList(person.get(), &list));
  auto twin = std::make_unique<TPerson>();
  for (int t = 0; t < TPatternName::TraitCount; ++t)
    twin->Choice[t] = person->Choice[t];
  twin->ThreatFollowThrough = person->ThreatFollowThrough + 0.1f;
  list.push_back(std::move(twin));
  EXPECT_TRUE(IsInList(person.get(), &list));
}

} // namespace
