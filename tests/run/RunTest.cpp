// The randomization run on small game folders: what it reports, what the files hold afterwards
// (checked against the whole-file model and, for the cases that matter, by hand), and that
// whatever it refuses or fails at leaves the game's files as they were.

#include "GameFolder.h"
#include "RecordingHost.h"
#include "RunModel.h"

#include "personality/RandomSource.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using run_model::Game;
using run_model::Outcome;
using Shown = RecordingHost::Shown;

constexpr std::uint32_t kSeed = 20240601;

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
                                   "PERSONALITY_KAHN {\r\n  Exploration: Wide\r\n}\r\n\r\n"
                                   "PERSONALITY_OLD {\r\n  Exploration: Minimal\r\n}\r\n";
const std::string kDescriptions = "TITLE\t\"Test\"\r\n"
                                  "PERSONALITY_KAHN_DESCRIPTION\t\"Bloodthirsty Murderer\"\r\n"
                                  "PERSONALITY_OLD_DESCRIPTION\t\"Old\"\r\n"
                                  "ADVANCE_X\t\"X\"\r\n";

Game WithCivilisation(const std::string& civ) {
  return {civ, kPersonalities, kDescriptions};
}
Game Standard() {
  return WithCivilisation("\t## civilisations\r\n3\r\n\r\n" + kBarbarians + Leaders("ROMAN") +
                          Leaders("ZULU"));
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
  Game after;
  std::vector<std::string> temporaries;
  run_model::Result model;
  std::uint32_t low = 0, high = 0; // the generator after the run
};

Ran RunOn(const Game& game, std::uint32_t seed = kSeed) {
  Ran ran;
  {
    GameFolder folder;
    folder.Put(game);
    RandomizationRun(ran.host, seed);
    ran.low = RandomSource::LowWord();
    ran.high = RandomSource::HighWord();
    ran.after = folder.Get();
    ran.temporaries = folder.Temporaries();
  }
  ran.model = run_model::Model(game, seed);
  return ran;
}

// A completed run: closed the window and showed nothing else, left no temporary, and wrote
// what the model says, having drawn as many personalities.
void ExpectCompleted(const Ran& ran) {
  EXPECT_EQ(ran.host.shown, (std::vector<Shown>{{Shown::Close, "", ""}}));
  EXPECT_TRUE(ran.temporaries.empty());
  ASSERT_EQ(ran.model.outcome, Outcome::Completed);
  EXPECT_EQ(ran.after.civilisation, ran.model.files.civilisation);
  EXPECT_EQ(ran.after.personalities, ran.model.files.personalities);
  EXPECT_EQ(ran.after.descriptions, ran.model.files.descriptions);
  EXPECT_EQ(ran.low, RandomSource::LowWord());
  EXPECT_EQ(ran.high, RandomSource::HighWord());
}

TEST(RunExistence, ReportsTheFirstMissingFileOnlyAndTouchesNothing) {
  struct Case {
    std::vector<std::string> missing;
    std::vector<Shown> shown;
  };
  const Shown civ{Shown::ErrorBox, "File 'civilisation.txt' not found", "Error"};
  const Shown pers{Shown::ErrorBox, "File 'personalities.txt' not found", "Error"};
  const Shown gl_message{Shown::Message, "File 'gl_str.txt' not found", ""};
  const Shown gl{Shown::ErrorBox, "File 'gl_str.txt' not found", "Error"};
  const std::string c = GameFolder::Civilisation(), p = GameFolder::Personalities(),
                    g = GameFolder::Descriptions();
  const Case cases[] = {
      {{c}, {civ}},       {{p}, {pers}},    {{g}, {gl_message, gl}},
      {{c, p, g}, {civ}}, {{p, g}, {pers}}, {{c, g}, {civ}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.missing.front() + " and " + std::to_string(test.missing.size() - 1));
    GameFolder folder;
    folder.Put(Standard());
    for (const std::string& path : test.missing)
      fs::remove(path);
    const std::vector<std::string> before = folder.Files();
    std::vector<std::string> contents;
    for (const std::string& path : before)
      contents.push_back(GameFolder::Read(path));
    RecordingHost host;
    RandomizationRun(host, kSeed);
    EXPECT_EQ(host.shown, test.shown);
    ASSERT_EQ(folder.Files(), before);
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(GameFolder::Read(before[i]), contents[i]) << before[i];
  }
}

TEST(RunExistence, AFolderIsNoDataFile) {
  GameFolder folder;
  folder.Put(Standard());
  fs::remove(GameFolder::Personalities());
  fs::create_directory(GameFolder::Personalities());
  RecordingHost host;
  RandomizationRun(host, kSeed);
  EXPECT_EQ(host.OnlyError(), "File 'personalities.txt' not found");
  EXPECT_TRUE(folder.Temporaries().empty());
}

TEST(RunExistence, PressingYesAgainAfterAMissingFileRunsAnew) {
  GameFolder folder;
  folder.Put(Standard());
  fs::remove(GameFolder::Descriptions());
  RecordingHost first;
  RandomizationRun(first, kSeed);
  ASSERT_EQ(first.shown.size(), 2u);
  GameFolder::Write(GameFolder::Descriptions(), kDescriptions);
  RecordingHost second;
  RandomizationRun(second, kSeed);
  EXPECT_TRUE(second.Closed());
  EXPECT_EQ(folder.Get(), run_model::Model(Standard(), kSeed).files);
}

TEST(Run, RewritesTheSampleGame) {
  const Ran ran = RunOn(SampleGame());
  ExpectCompleted(ran);
  // Five civilisations follow the barbarians: ten personalities, every one named in all three.
  EXPECT_EQ(ran.model.generated, 10);
  EXPECT_EQ(Count(ran.after.civilisation, "\"PERSONALITY_KAHN\""), 2);
  EXPECT_EQ(Count(ran.after.personalities, "PERSONALITY_WARLORD"), 0);
  EXPECT_EQ(Count(ran.after.descriptions, "PERSONALITY_WARLORD"), 0);
  EXPECT_EQ(Count(ran.after.personalities, "\r\n\r\nPERSONALITY_"), ran.model.distinct);
  EXPECT_EQ(Count(ran.after.descriptions, "_DESCRIPTION \""), ran.model.distinct);
  EXPECT_NE(ran.after.descriptions.find("ADVANCE_POTTERY"), std::string::npos);
}

TEST(Run, WritesTheWorkedPersonalityIntoAllThreeFiles) {
  // Seed 12345 makes MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL first.
  const Game game{kBarbarians + Record("ROMAN", "CIV_PERSONALITY_MALE \"PERSONALITY_OLD\"",
                                       "CIV_PERSONALITY_FEMALE \"PERSONALITY_OLD\""),
                  "PERSONALITY_KAHN {\r\n}\r\nPERSONALITY_OLD {\r\n}\r\n",
                  "K\t\"Murderer\"\r\nPERSONALITY_OLD_DESCRIPTION\t\"Old\"\r\nEND\r\n"};
  const Ran ran = RunOn(game, 12345);
  ExpectCompleted(ran);
  const std::string name = "MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL";
  EXPECT_NE(ran.after.civilisation.find("\tCIV_PERSONALITY_MALE \"PERSONALITY_" + name + "\"\r\n"),
            std::string::npos);
  EXPECT_TRUE(ran.after.civilisation.starts_with(kBarbarians));
  EXPECT_TRUE(ran.after.personalities.starts_with("PERSONALITY_KAHN {\r\n}\r\n\r\nPERSONALITY_" +
                                                  name + "{\r\n  Exploration: Medium\r\n"));
  EXPECT_TRUE(
      ran.after.descriptions.starts_with("K\t\"Murderer\"\r\nPERSONALITY_" + name +
                                         "_DESCRIPTION \" Expansive, Responsible Person\""));
  EXPECT_TRUE(ran.after.descriptions.ends_with("\"\r\nEND\r\n"));
}

struct EdgeCase {
  const char* name;
  Game game;
  std::function<void(const Ran&)> check;
};

std::vector<EdgeCase> EdgeCases() {
  std::string many = kBarbarians;
  for (int i = 0; i < 80; ++i)
    many += Leaders("CIV" + std::to_string(i));
  return {
      {"SeveralBlanksOrATabBeforeTheQuote",
       WithCivilisation(
           kBarbarians +
           Record("A", "CIV_PERSONALITY_MALE\t\"PERSONALITY_OLD\"",
                  "CIV_PERSONALITY_FEMALE    \"PERSONALITY_OLD\"") +
           Record("B", "CIV_PERSONALITY_MALE \t \"X\"", "CIV_PERSONALITY_FEMALE\"X\"")),
       [](const Ran& ran) {
         EXPECT_EQ(Count(ran.after.civilisation, "CIV_PERSONALITY_MALE \"PERSONALITY_"), 3);
         EXPECT_EQ(Count(ran.after.civilisation, "CIV_PERSONALITY_FEMALE \"PERSONALITY_"), 3);
         EXPECT_EQ(Count(ran.after.civilisation, "\t\""), 0);
       }},
      {"EmptyValue",
       WithCivilisation(kBarbarians +
                        Record("A", "CIV_PERSONALITY_MALE \"\"", "CIV_PERSONALITY_FEMALE \"\"")),
       [](const Ran& ran) {
         EXPECT_EQ(Count(ran.after.civilisation, "\"\""), 0);
         EXPECT_EQ(Count(ran.after.civilisation, "_FEMALE \"PERSONALITY_"), 2);
       }},
      {"DuplicateTraitsKeepGeneratedGrowing", WithCivilisation(many),
       [](const Ran& ran) {
         EXPECT_EQ(ran.model.generated, 160);
         EXPECT_LT(ran.model.distinct, ran.model.generated); // 160 draws of 810: repeats
         EXPECT_EQ(Count(ran.after.personalities, "\r\n\r\nPERSONALITY_"), ran.model.distinct);
         EXPECT_EQ(Count(ran.after.descriptions, "_DESCRIPTION \""), ran.model.distinct);
         EXPECT_EQ(Count(ran.after.civilisation, "\"PERSONALITY_"), 162);
       }},
      {"LastRecordWithoutFemaleEntry",
       WithCivilisation(kBarbarians + Leaders("A") +
                        Record("B", "CIV_PERSONALITY_MALE \"PERSONALITY_OLD\"", "")),
       [](const Ran& ran) {
         EXPECT_EQ(ran.model.generated, 3);
         EXPECT_TRUE(ran.after.civilisation.ends_with("B_CITY_1\r\n}\r\n\r\n"));
       }},
      {"OnlyTheBarbarians", WithCivilisation(kBarbarians),
       [](const Ran& ran) {
         EXPECT_EQ(ran.after.civilisation, kBarbarians);
         EXPECT_TRUE(ran.after.personalities.ends_with("Wide\r\n}"));
         EXPECT_EQ(Count(ran.after.descriptions, "PERSONALITY_OLD"), 0);
       }},
      {"PersonalitiesWithoutClosingBrace",
       {Standard().civilisation, "# none\r\nPERSONALITY_KAHN {\r\n", kDescriptions},
       [](const Ran& ran) {
         EXPECT_TRUE(ran.after.personalities.starts_with("# none\r\nPERSONALITY_KAHN {\r\n\r\n"));
         EXPECT_EQ(Count(ran.after.personalities, "\r\n\r\nPERSONALITY_"), ran.model.distinct);
       }},
      {"GlStrWithoutAnchor",
       {Standard().civilisation, kPersonalities, "A\t\"a\"\r\nPERSONALITY_OLD\t\"old\"\r\n"},
       [](const Ran& ran) {
         EXPECT_TRUE(ran.after.descriptions.starts_with("A\t\"a\"\r\nPERSONALITY_OLD\t\"old\"\r\n"
                                                        "\r\nPERSONALITY_"));
       }},
      {"EmptyPersonalitiesAndGlStr",
       {Standard().civilisation, "", ""},
       [](const Ran& ran) {
         EXPECT_TRUE(ran.after.personalities.starts_with("\r\n\r\nPERSONALITY_"));
         EXPECT_TRUE(ran.after.descriptions.starts_with("\r\nPERSONALITY_"));
       }},
      {"BlanksBeforePersonalityAndLastLineWithoutLineEnd",
       {Standard().civilisation, kPersonalities,
        "X \"Murderer\"\r\n  PERSONALITY_A\t\"a\"\r\nKEPT\r\nPERSONALITY_B\t\"b\""},
       [](const Ran& ran) { EXPECT_TRUE(ran.after.descriptions.ends_with("\"\r\n  KEPT\r\n")); }},
      {"PersonalityInsideAWordAndBeforeTheAnchor",
       {Standard().civilisation, kPersonalities,
        "PERSONALITY_EARLY\t\"e\"\r\nX \"Murderer\"\r\nCIV_PERSONALITY_WORD \"w\"\r\nEND\r\n"},
       [](const Ran& ran) {
         EXPECT_TRUE(ran.after.descriptions.starts_with("PERSONALITY_EARLY\t\"e\"\r\n"));
         EXPECT_TRUE(ran.after.descriptions.ends_with("\"\r\nCIV_END\r\n"));
       }},
      {"GlStrWithLfLineEnds",
       {Standard().civilisation, kPersonalities,
        "T\t\"t\"\nK\t\"Murderer\"\nPERSONALITY_OLD\t\"o\"\nADVANCE_A\t\"a\"\nADVANCE_B\t\"b\"\n"},
       [](const Ran& ran) {
         EXPECT_TRUE(ran.after.descriptions.ends_with("\"\nADVANCE_A\t\"a\"\nADVANCE_B\t\"b\"\n"));
       }},
      {"CivilisationWithLfLineEnds",
       WithCivilisation("BARBARIAN\n{\n\tCIV_PERSONALITY_MALE \"P\"\n\tCIV_PERSONALITY_FEMALE "
                        "\"P\"\n}\nA\n{\n\tCIV_PERSONALITY_MALE \"Q\"\n\tCIV_PERSONALITY_FEMALE "
                        "\"Q\"\n}\n"),
       [](const Ran& ran) { EXPECT_EQ(ran.model.generated, 2); }},
  };
}

TEST(Run, EdgeCasesAgreeWithTheModelAndByHand) {
  for (const EdgeCase& edge : EdgeCases()) {
    SCOPED_TRACE(edge.name);
    const Ran ran = RunOn(edge.game);
    ExpectCompleted(ran);
    edge.check(ran);
  }
}

TEST(Run, ASecondRunReplacesTheFirstRunsPersonalities) {
  GameFolder folder;
  folder.Put(SampleGame());
  RecordingHost first;
  RandomizationRun(first, 1);
  ASSERT_TRUE(first.Closed());
  const Game between = folder.Get();
  RecordingHost second;
  RandomizationRun(second, 2);
  ASSERT_TRUE(second.Closed());
  const Game after = folder.Get();
  const run_model::Result model = run_model::Model(between, 2);
  EXPECT_EQ(after, model.files);
  // Nothing of the first run's blocks and lines survives; the second run's are all there.
  const run_model::Result alone = run_model::Model(SampleGame(), 2);
  EXPECT_EQ(after.civilisation, alone.files.civilisation);
  EXPECT_EQ(after.personalities, alone.files.personalities);
  EXPECT_EQ(after.descriptions, alone.files.descriptions);
}

struct RefusalCase {
  const char* name;
  Game game;
  Outcome outcome;
  std::string says;
};

std::vector<RefusalCase> RefusalCases() {
  const std::string kCommunityEdition =
      "BARBARIAN\r\n{\r\n\tPersonalityMale \"PERSONALITY_KAHN\"\r\n\tPersonalityFemale "
      "\"PERSONALITY_KAHN\"\r\n}\r\n" +
      Leaders("A");
  std::string community = kCommunityEdition;
  // The community edition writes PersonalityMale everywhere: no head anchor at all.
  for (std::size_t at; (at = community.find("CIV_PERSONALITY_MALE")) != std::string::npos;)
    community.replace(at, 20, "PersonalityMale");
  return {
      {"CommunityEditionKeys", WithCivilisation(community), Outcome::NoHeadAnchor,
       "has no leader entry written as CIV_PERSONALITY_MALE"},
      {"EmptyCivilisation", WithCivilisation(""), Outcome::NoHeadAnchor, "has no leader entry"},
      {"TabBeforeTheBarbariansQuote",
       WithCivilisation(Record("BARBARIAN", "CIV_PERSONALITY_MALE\t\"PERSONALITY_KAHN\"",
                               "CIV_PERSONALITY_FEMALE \"PERSONALITY_KAHN\"") +
                        Leaders("A")),
       Outcome::MaleBeforeAnchor, "first CIV_PERSONALITY_MALE entry (line 4)"},
      {"RecordWithoutFemaleBeforeAnother",
       WithCivilisation(kBarbarians + Record("A", "CIV_PERSONALITY_MALE \"P\"", "") + Leaders("B")),
       Outcome::FemaleMissing,
       "CIV_PERSONALITY_MALE entry (line 12) has no CIV_PERSONALITY_FEMALE"},
      {"ValueWithoutQuotes",
       WithCivilisation(kBarbarians + Record("A", "CIV_PERSONALITY_MALE PERSONALITY_OLD",
                                             "CIV_PERSONALITY_FEMALE \"P\"")),
       Outcome::UnquotedValue, "leader entry (line 12) has no value in double quotes"},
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
      {"NestedBlockInTheFirstPersonality",
       {Standard().civilisation,
        "PERSONALITY_KAHN {\r\n  FullAttackStrategy {\r\n    Priority 250\r\n  }\r\n}\r\n",
        kDescriptions},
       Outcome::NestedFirstRecord,
       "personalities.txt the first personality holds blocks"},
  };
}

TEST(RunRefuses, CasesThatWouldLeaveLeadersNamingRemovedPersonalities) {
  for (const RefusalCase& refusal : RefusalCases()) {
    SCOPED_TRACE(refusal.name);
    const Ran ran = RunOn(refusal.game);
    EXPECT_EQ(ran.model.outcome, refusal.outcome);
    const std::string error = ran.host.OnlyError();
    EXPECT_NE(error.find(refusal.says), std::string::npos) << error;
    EXPECT_NE(error.find("Nothing was changed"), std::string::npos) << error;
    EXPECT_EQ(ran.after, refusal.game);
    EXPECT_TRUE(ran.temporaries.empty());
  }
}

TEST(RunTemporaries, AreCreatedFreshAndNeverWrittenThroughALink) {
  GameFolder folder;
  folder.Put(Standard());
  const fs::path outside = folder.Root() / "outside.txt";
  GameFolder::Write(outside, "not the game's\r\n");
  GameFolder::Write(GameFolder::TempOf(GameFolder::Civilisation()), "left by a crash");
  std::error_code no_links;
  fs::create_symlink(outside, GameFolder::TempOf(GameFolder::Descriptions()), no_links);
  RecordingHost host;
  RandomizationRun(host, kSeed);
  EXPECT_TRUE(host.Closed());
  EXPECT_EQ(folder.Get(), run_model::Model(Standard(), kSeed).files);
  EXPECT_EQ(GameFolder::Read(outside), "not the game's\r\n");
  EXPECT_TRUE(folder.Temporaries().empty());
  EXPECT_FALSE(fs::is_symlink(GameFolder::Descriptions()));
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
