// The model of a run over an installation, against expectations worked out by hand: the pieces
// one by one on small texts, then whole installations.

#include "Model.h"
#include "Fixtures.h"
#include "GameView.h"
#include "Names.h"
#include "Syntax.h"

#include "personality/RandomSource.h"
#include "personality/TPerson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <vector>

using installation::Files;
using installation::Outcome;
namespace model = installation::model;

namespace {

// Generated names, and names that only look like one.
const std::string G1 = "WIDEMAXIMUMMILITARYAGRESSIVECHAOTICEVIL";
const std::string G2 = "MINIMALAVERAGEDIPLOMATICPASSIVELAWFULGOOD";
const std::string NotG1 = "WIDEMAXIMUMMILITARYAGRESSIVECHAOTIC";      // a trait short
const std::string NotG2 = "WIDEMAXIMUMMILITARYAGRESSIVECHAOTICEVILX"; // one letter more
const std::string NotG3 = "MEDIUMMAXIMUMWARRIORPASSIVELAWFULGOOD";    // no such value

TEST(GeneratedNames, AreTheTraitsValuesConcatenated) {
  const auto& names = installation::GeneratedNames();
  EXPECT_EQ(names.size(), 810u);
  EXPECT_TRUE(names.contains(G1));
  EXPECT_TRUE(names.contains(G2));
  EXPECT_TRUE(names.contains("MEDIUMAVERAGEECOTOPIANNEUTRALNEUTRALNEUTRAL"));
  for (const std::string& name : {NotG1, NotG2, NotG3, std::string("KAHN"), std::string("")})
    EXPECT_FALSE(names.contains(name)) << name;
  EXPECT_TRUE(installation::IsGeneratedRecordName("PERSONALITY_" + G1));
  EXPECT_FALSE(installation::IsGeneratedRecordName(G1));
  EXPECT_FALSE(installation::IsGeneratedRecordName("PERSONALITY_" + NotG2));
}

TEST(ModelPieces, RecordsOfEarlierRunsLeaveTheRest) {
  const std::string g1 = "PERSONALITY_" + G1;
  const std::string g2 = "PERSONALITY_" + G2;
  struct Case {
    const char* what;
    std::string rest;
    std::string kept;
  };
  const Case cases[] = {
      {"a generated record among the game's own, with the line ends before it",
       "\r\n\r\nPERSONALITY_GHANDI {\r\n  x\r\n}\r\n\r\n" + g1 +
           "{\r\n  y\r\n}\r\n\r\nPERSONALITY_STALIN {\r\n}\r\n",
       "\r\n\r\nPERSONALITY_GHANDI {\r\n  x\r\n}\r\n\r\nPERSONALITY_STALIN {\r\n}\r\n"},
      {"spaced and split names, nested blocks, several in a row",
       "\n\t " + g1 + " \n{\n  A { Strategy S }\n}\n" + g2 + "\r\n{}TAIL", "TAIL"},
      {"a comment ends the white run before a name; braces in comments count for nothing",
       "}\r\n// a { in a comment\r\n" + g1 + "{\r\n}\r\n# and } here\r\nPERSONALITY_OWN {\r\n}",
       "}\r\n// a { in a comment\r\n\r\n# and } here\r\nPERSONALITY_OWN {\r\n}"},
      {"a stray } at depth 0 stays", "}\r\n}\r\n" + g1 + "{}", "}\r\n}"},
      {"names that only look generated stay",
       "\r\nPERSONALITY_" + NotG1 + " {}\r\nPERSONALITY_" + NotG2 + " {}\r\nX" + g1 + " {}\r\n" +
           g1 + "_OLD {}\r\npersonality_" + G1 + " {}",
       "\r\nPERSONALITY_" + NotG1 + " {}\r\nPERSONALITY_" + NotG2 + " {}\r\nX" + g1 + " {}\r\n" +
           g1 + "_OLD {}\r\npersonality_" + G1 + " {}"},
      {"a generated name inside a record, or not followed by {, is no record",
       "PERSONALITY_OWN {\r\n  " + g1 + " { }\r\n}\r\n" + g1 + " // {\r\n{ }\r\n" + g1 + " x {}",
       "PERSONALITY_OWN {\r\n  " + g1 + " { }\r\n}\r\n" + g1 + " // {\r\n{ }\r\n" + g1 + " x {}"},
      {"a name right behind another byte", "}." + g1 + "{ }!", "}.!"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> kept = model::WithoutEarlierRecords(c.rest);
    ASSERT_TRUE(kept) << c.what;
    EXPECT_EQ(*kept, c.kept) << c.what;
  }
  for (const std::string& unclosed :
       {"\r\n\r\n" + g1 + "{\r\n  Exploration: Wide\r\n", std::string("\r\nPERSONALITY_OWN {\r\n"),
        std::string("\r\n{ {\r\n}"), "\r\n" + g1 + " {\r\n  A { B }\r\n// }\r\n"})
    EXPECT_FALSE(model::WithoutEarlierRecords(unclosed)) << unclosed;
}

TEST(ModelPieces, DescriptionLinesOfEarlierRunsLeaveTheRest) {
  const std::string k1 = "PERSONALITY_" + G1 + "_DESCRIPTION";
  const std::string k2 = "PERSONALITY_" + G2 + "_DESCRIPTION";
  struct Case {
    const char* what;
    std::string rest;
    std::string kept;
  };
  const Case cases[] = {
      {"right behind the anchor",
       "\r\n" + k1 + " \"x\"\r\nPERSONALITY_GHANDI_DESCRIPTION \"y\"\r\n",
       "\r\nPERSONALITY_GHANDI_DESCRIPTION \"y\"\r\n"},
      {"among the game's own lines", "\r\nA \"a\"\r\n" + k1 + " \"x\"\r\nB \"b\"\r\n",
       "\r\nA \"a\"\r\nB \"b\"\r\n"},
      {"at the very end of the table", "\r\nA \"a\"\r\n" + k1 + " \"x\"", "\r\nA \"a\"\r\n"},
      {"the blanks before the key stay", "\r\n\t  " + k1 + " \"x\"\r\nB", "\r\n\t  B"},
      {"two in a row", "\r\n  " + k1 + " \"x\"\r\n  " + k2 + " \"y\"\r\nB", "\r\n    B"},
      {"the partial line behind the anchor is no line start", k1 + " \"x\"\r\nB",
       k1 + " \"x\"\r\nB"},
      {"not even behind blanks", "\t" + k1 + " \"x\"\r\nB", "\t" + k1 + " \"x\"\r\nB"},
      {"anything may follow the key", "\r\n" + k1 + "S \"x\"\r\nB", "\r\nB"},
      {"LF line ends", "\n" + k1 + " \"x\"\nB\n", "\nB\n"},
      {"keys that only look generated, and mentions, stay",
       "\r\nPERSONALITY_" + NotG1 + "_DESCRIPTION \"x\"\r\nX" + k1 + "\r\nA \"" + k1 +
           "\"\r\nPERSONALITY_" + G1 + " \"no suffix\"\r\nPERSONALITY_" + NotG3 +
           "_DESCRIPTION\r\n",
       "\r\nPERSONALITY_" + NotG1 + "_DESCRIPTION \"x\"\r\nX" + k1 + "\r\nA \"" + k1 +
           "\"\r\nPERSONALITY_" + G1 + " \"no suffix\"\r\nPERSONALITY_" + NotG3 +
           "_DESCRIPTION\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(model::WithoutEarlierLines(c.rest), c.kept) << c.what;
}

TEST(ModelPieces, BarbariansKeyIsTheFirstRecordsDescription) {
  struct Case {
    const char* what;
    std::string personalities;
    std::string key;
  };
  const Case cases[] = {
      {"a flat first record",
       "# 2\r\nPERSONALITY_HORDE {\r\n  Exploration: Wide\r\n  Description KEY_ONE\r\n}\r\n"
       "PERSONALITY_B {\r\n  Description KEY_TWO\r\n}",
       "KEY_ONE"},
      {"a brace in a comment before the record",
       "// { comment\r\nPERSONALITY_H {\r\n  Description\tKEY\r\n}", "KEY"},
      {"a commented Description is none",
       "PERSONALITY_H {\r\n  // Description NOT\r\n  Description KEY\r\n}", "KEY"},
      {"only lines that begin behind the first {",
       "Description NOT\r\nPERSONALITY_H { Description NOT\r\n Description KEY\r\n}", "KEY"},
      {"a nested first record",
       "PERSONALITY_H {\n  A { Strategy S }\n  Description KEY\n}\nPERSONALITY_B {\n}", "KEY"},
      {"not in the first record",
       "PERSONALITY_H {\r\n}\r\nPERSONALITY_B {\r\n  Description KEY\r\n}", ""},
      {"Description must be followed by a blank",
       "PERSONALITY_H {\r\n  DescriptionX NOT\r\n  Description:KEY\r\n}", ""},
      {"the first such line decides, even without a name",
       "PERSONALITY_H {\r\n  Description \r\n  Description KEY\r\n}", ""},
      {"no record at all", "# nothing\r\n", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(model::BarbariansKey(c.personalities), c.key) << c.what;
}

TEST(ModelPieces, AnchorOfATableIsTheBarbariansLine) {
  const std::string key = "PERSONALITY_HORDE_DESCRIPTION";
  struct Case {
    const char* what;
    std::string table;
    std::size_t end; // npos: no anchor
  };
  const std::size_t none = std::string::npos;
  const Case cases[] = {
      {"the first line", key + "\t\t\"R\xE4uber\"\r\nB \"b\"\r\n", key.size() + 10},
      {"indented, behind other lines", "A \"a\"\r\n \t" + key + " \"x\" tail\r\n",
       7 + 2 + key.size() + 4},
      {"a longer key, a key not at a line start, a key without a quoted value are none",
       key + "X \"a\"\r\nA " + key + " \"b\"\r\n" + key + " c\r\n" + key + " \"open\r\n" + key +
           " \"d\"",
       std::string(key + "X \"a\"\r\nA " + key + " \"b\"\r\n" + key + " c\r\n" + key +
                   " \"open\r\n" + key + " \"d\"")
           .size()},
      {"a CR between the quotes is no line end", key + " \"a\rb\"", key.size() + 6},
      {"the key without a blank", key + "\"x\"", none},
      {"no key", "A \"a\"\r\n", none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(model::AnchorEnd(c.table, key), c.end) << c.what;
  EXPECT_EQ(model::AnchorEnd("\"x\"", ""), none);
}

// ---------------------------------------------------------------------------------------------
// Whole installations.

// Seed 7 draws these three first (checked in each test that relies on it).
const std::string P0 = "MEDIUMAVERAGEECOTOPIANPASSIVELAWFULGOOD";
const std::string P1 = "WIDEMAXIMUMECOTOPIANAGRESSIVENEUTRALGOOD";
const std::string P2 = "MEDIUMMAXIMUMMILITARYPASSIVENEUTRALGOOD";

std::vector<std::string> NamesDrawn(std::uint32_t seed, int count) {
  RandomSource::Seed(seed);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(TPerson().GetName());
  return names;
}

// The flat record the run writes, by hand.
std::string Flat(const std::string& name, const std::array<const char*, 6>& traits,
                 const char* threat, const std::string& e) {
  return e + e + "PERSONALITY_" + name + "{" + e + "  Exploration: " + traits[0] + e +
         "  Expansion: " + traits[1] + e + "  Discovery: " + traits[2] + e +
         "  Conquest: " + traits[3] + e + "  Trustworthiness: " + traits[4] + e +
         "  Alignment: " + traits[5] + e + e + "  StrongGreeting DIP_GREETING_FIRST_FOREIGN_0" + e +
         "  WeakGreeting DIP_GREETING_FIRST_FOREIGN_2" + e + e + "  ThreatFollowThrough " + threat +
         e + "  Description PERSONALITY_" + name + "_DESCRIPTION" + e + "}";
}
std::string FlatP0(const std::string& e) {
  return Flat(P0, {"Medium", "Average", "Ecotopian", "Passive", "Lawful", "Good"}, "0.55", e);
}
std::string FlatP1(const std::string& e) {
  return Flat(P1, {"Wide", "Maximum", "Ecotopian", "Agressive", "Neutral", "Good"}, "0.82", e);
}
std::string FlatP2(const std::string& e) {
  return Flat(P2, {"Medium", "Maximum", "Military", "Passive", "Neutral", "Good"}, "0.54", e);
}
std::string Lines(const std::string& e) {
  return e + "PERSONALITY_" + P0 + "_DESCRIPTION \" Pacifist, Responsible Egoist\"" + e +
         "PERSONALITY_" + P1 + "_DESCRIPTION \"Explorer, Expansive Aggressor, Egoist\"" + e +
         "PERSONALITY_" + P2 + "_DESCRIPTION \" Expansive Pacifist, Egoist\"";
}

const std::string Civ = installation::CivilisationPath;
const std::string Pers = installation::PersonalitiesPath;
const std::string English = installation::EnglishTablePath;
const std::string German = "ctp2_data/german/gamedata/gl_str.txt";

// Three leaders to rewrite: two in one record (the female entry spaced with tabs), one in a
// last record without a female entry and with an empty value.
std::string ThreeLeaders(const std::string& e) {
  return "\t##\tcivilisation.txt\t" + e + "3" + e + e + "BARBARIAN\t#1" + e + "{" + e +
         "\tCIV_PERSONALITY_MALE \"PERSONALITY_HORDE\"" + e +
         "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_HORDE\"" + e + "}" + e + e + "LOWLANDER\t#2" + e +
         "{" + e + "\tCIV_PERSONALITY_MALE \"PERSONALITY_SCHOLAR\"" + e +
         "\tCIV_PERSONALITY_FEMALE\t\t\"PERSONALITY_" + G1 + "\"" + e + "}" + e + e + "STEPPE\t#3" +
         e + "{" + e + "\tCIV_PERSONALITY_MALE  \"\"" + e + "}" + e;
}
std::string ThreeLeadersRewritten(const std::string& e) {
  return "\t##\tcivilisation.txt\t" + e + "3" + e + e + "BARBARIAN\t#1" + e + "{" + e +
         "\tCIV_PERSONALITY_MALE \"PERSONALITY_HORDE\"" + e +
         "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_HORDE\"" + e + "}" + e + e + "LOWLANDER\t#2" + e +
         "{" + e + "\tCIV_PERSONALITY_MALE \"PERSONALITY_" + P0 + "\"" + e +
         "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_" + P1 + "\"" + e + "}" + e + e + "STEPPE\t#3" +
         e + "{" + e + "\tCIV_PERSONALITY_MALE \"PERSONALITY_" + P2 + "\"" + e + "}" + e;
}

// personalities.txt: the barbarians', then the game's own with an earlier run's record in the
// middle.
const std::string Head =
    "# 3\r\n// barbarians first\r\nPERSONALITY_HORDE {\r\n"
    "  Exploration: Medium\r\n  Description PERSONALITY_HORDE_DESCRIPTION\r\n}";
const std::string OwnRecords = "\r\n\r\nPERSONALITY_SCHOLAR {\r\n  Exploration: Minimal\r\n}";
const std::string EarlierRecord = "\r\n\r\nPERSONALITY_" + G1 + "{\r\n  Exploration: Wide\r\n}";
const std::string MoreOwnRecords = "\r\n\r\nPERSONALITY_MERCHANT {\r\n  Exploration: Wide\r\n}\r\n";

TEST(Model, RewritesTheWholeGameAsWorkedOutByHand) {
  ASSERT_EQ(NamesDrawn(7, 3), (std::vector<std::string>{P0, P1, P2}));
  Files old;
  old[Civ] = ThreeLeaders("\r\n");
  old[Pers] = Head + OwnRecords + EarlierRecord + MoreOwnRecords;
  old[English] = "TITLE\t\t\"A World\"\r\n"
                 "PERSONALITY_HORDE_DESCRIPTION\t\t\"Pitiless Murderer\"\r\n"
                 "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Patient\"\r\n"
                 "PERSONALITY_" +
                 G1 +
                 "_DESCRIPTION \"Explorer\"\r\n"
                 "PERSONALITY_MERCHANT_DESCRIPTION\t\t\"Shrewd\"\r\n"
                 "CITY\t\t\"A PERSONALITY_" +
                 G1 +
                 "_DESCRIPTION mention\"\r\n"
                 "PERSONALITY_" +
                 P0 + "_DESCRIPTION \"Old\"";
  old[German] = "TITEL\t\t\"Eine Welt\"\r\n"
                "  PERSONALITY_HORDE_DESCRIPTION\t\t\"Gnadenloser M\xF6rder\"\t// tail\r\n"
                "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Geduldig\"\r\n"
                "PERSONALITY_" +
                G1 + "_DESCRIPTION \"Entdecker\"";
  old["ctp2_data/default/gamedata/gl_str.txt"] = "\nPERSONALITY_HORDE_DESCRIPTION \"x\"\n";
  old["ctp2_data/italian/gamedata/gl_str.txt"] = "PERSONALITY_HORDE_DESCRIPTION predone\r\n";
  old["ctp2_data/default/gamedata/other.txt"] = "PERSONALITY_" + G1 + " {}";

  const installation::Result result = installation::Model(old, 7);
  ASSERT_EQ(result.outcome, Outcome::Completed) << installation::Describe(result.outcome);
  EXPECT_EQ(result.generated, 3);
  EXPECT_EQ(result.distinct, 3);
  Files expected = old;
  expected[Civ] = ThreeLeadersRewritten("\r\n");
  expected[Pers] =
      Head + FlatP0("\r\n") + FlatP1("\r\n") + FlatP2("\r\n") + OwnRecords + MoreOwnRecords;
  expected[English] = "TITLE\t\t\"A World\"\r\n"
                      "PERSONALITY_HORDE_DESCRIPTION\t\t\"Pitiless Murderer\"" +
                      Lines("\r\n") +
                      "\r\nPERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Patient\"\r\n"
                      "PERSONALITY_MERCHANT_DESCRIPTION\t\t\"Shrewd\"\r\n"
                      "CITY\t\t\"A PERSONALITY_" +
                      G1 + "_DESCRIPTION mention\"\r\n";
  expected[German] = "TITEL\t\t\"Eine Welt\"\r\n"
                     "  PERSONALITY_HORDE_DESCRIPTION\t\t\"Gnadenloser M\xF6rder\"" +
                     Lines("\r\n") +
                     "\t// tail\r\nPERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Geduldig\"\r\n";
  expected["ctp2_data/default/gamedata/gl_str.txt"] =
      "\nPERSONALITY_HORDE_DESCRIPTION \"x\"" + Lines("\n") + "\n";
  for (const auto& [path, bytes] : expected)
    EXPECT_EQ(result.files.at(path), bytes) << path;
  EXPECT_EQ(result.files, expected);
}

TEST(Model, AnLfFileGetsLfLines) {
  ASSERT_EQ(NamesDrawn(7, 3), (std::vector<std::string>{P0, P1, P2}));
  Files old;
  old[Civ] = ThreeLeaders("\n");
  old[Pers] = "PERSONALITY_HORDE {\n  Description PERSONALITY_HORDE_DESCRIPTION\n}\n";
  old[English] = "PERSONALITY_HORDE_DESCRIPTION \"Murderer\"\n";
  old[German] = "PERSONALITY_HORDE_DESCRIPTION \"M\xF6rder\"\r\n"; // a table of its own ends
  const installation::Result result = installation::Model(old, 7);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  EXPECT_EQ(result.files.at(Civ), ThreeLeadersRewritten("\n"));
  EXPECT_EQ(result.files.at(Pers), "PERSONALITY_HORDE {\n  Description "
                                   "PERSONALITY_HORDE_DESCRIPTION\n}" +
                                       FlatP0("\n") + FlatP1("\n") + FlatP2("\n") + "\n");
  EXPECT_EQ(result.files.at(English),
            "PERSONALITY_HORDE_DESCRIPTION \"Murderer\"" + Lines("\n") + "\n");
  EXPECT_EQ(result.files.at(German),
            "PERSONALITY_HORDE_DESCRIPTION \"M\xF6rder\"" + Lines("\r\n") + "\r\n");
}

TEST(Model, LineEndsFollowTheFirstLf) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\nb\r\n", "\n"}, {"a\r\nb\n", "\r\n"}, {"no line end", "\r\n"},
      {"\n", "\n"},       {"", "\r\n"},         {"\r\r\n", "\r\n"}};
  for (const auto& [file, eol] : cases)
    EXPECT_EQ(installation::syntax::LineEndOf(file), eol) << file;
}

// A small installation that completes: one record's two leaders to rewrite.
Files Small() {
  Files files;
  files[Civ] = "BARBARIAN {\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_HORDE\"\r\n"
               "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_HORDE\"\r\n}\r\n"
               "LOWLANDER {\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_SCHOLAR\"\r\n"
               "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_SCHOLAR\"\r\n}\r\n";
  files[Pers] = "PERSONALITY_HORDE {\r\n  Description PERSONALITY_HORDE_DESCRIPTION\r\n}\r\n"
                "\r\nPERSONALITY_SCHOLAR {\r\n}\r\n";
  files[English] = "PERSONALITY_HORDE_DESCRIPTION \"Murderer\"\r\n";
  return files;
}

TEST(Model, RefusesAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(Files&)> change;
    Outcome outcome;
    std::string subject;
  };
  const std::string own = "Scenarios/B/scen0000/default/aidata/personalities.txt";
  const Case cases[] = {
      {"no civilisation.txt", [](Files& f) { f.erase(Civ); }, Outcome::NotFound,
       "civilisation.txt"},
      {"no personalities.txt, and no English table",
       [](Files& f) { f.erase(Pers), f.erase(English); }, Outcome::NotFound, "personalities.txt"},
      {"no English table, a German one", [](Files& f) { f[German] = f[English], f.erase(English); },
       Outcome::NotFound, "gl_str.txt"},
      {"scenarios with their own personalities.txt but no civilisation.txt: the first decides, "
       "before any refusal of the main files",
       [&](Files& f) {
         f[own] = "";
         f["Scenarios/A/scen0001/default/aidata/personalities.txt"] = "";
         f["Scenarios/A/scen0001/english/gamedata/civilisation.txt"] = ""; // not default
         f["Scenarios/A/scen0000/default/gamedata/civilisation.txt"] = "";
         f["Scenarios/A/scen0000/default/aidata/personalities.txt"] = "";
         f[Civ] = "no leaders";
       },
       Outcome::ScenarioWithoutCivilisation, "Scenarios/A/scen0001"},
      {"no head anchor", [](Files& f) { f[Civ] = "CIV_PERSONALITY_MALE\t\"PERSONALITY_X\"\r\n"; },
       Outcome::NoHeadAnchor, ""},
      {"a male key before the head anchor",
       [](Files& f) { f[Civ] = "# CIV_PERSONALITY_MALE\r\n" + f[Civ]; }, Outcome::MaleBeforeAnchor,
       ""},
      {"a female entry missing before the next male",
       [](Files& f) {
         f[Civ] += "C {\r\n\tCIV_PERSONALITY_MALE \"A\"\r\n}\r\nD {\r\n\tCIV_PERSONALITY_MALE "
                   "\"B\"\r\n\tCIV_PERSONALITY_FEMALE \"B\"\r\n}\r\n";
       },
       Outcome::FemaleMissing, ""},
      {"an unquoted value",
       [](Files& f) { f[Civ] += "C {\r\n\tCIV_PERSONALITY_MALE PERSONALITY_A\r\n}\r\n"; },
       Outcome::UnquotedValue, ""},
      {"a quote not closed on its line",
       [](Files& f) { f[Civ] += "C {\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_A\r\n\"\r\n}\r\n"; },
       Outcome::UnquotedValue, ""},
      {"a generated record with no }",
       [](Files& f) { f[Pers] += "\r\n\r\nPERSONALITY_" + G1 + "{\r\n  Exploration: Wide\r\n"; },
       Outcome::UnclosedRecord, ""},
      {"a leader refusal comes before an unclosed record",
       [](Files& f) {
         f[Pers] += "\r\nPERSONALITY_OPEN {\r\n";
         f[Civ] += "C {\r\n\tCIV_PERSONALITY_MALE PERSONALITY_A\r\n}\r\n";
       },
       Outcome::UnquotedValue, ""},
  };
  for (const Case& c : cases) {
    Files old = Small();
    c.change(old);
    const installation::Result result = installation::Model(old, 99);
    EXPECT_EQ(result.outcome, c.outcome)
        << c.what << ": " << installation::Describe(result.outcome);
    EXPECT_EQ(result.subject, c.subject) << c.what;
    EXPECT_EQ(result.files, old) << c.what;
  }
}

TEST(Model, WritesTheTablesThatPlayWithTheMainPersonalities) {
  Files old = Small();
  const std::string table = "gamedata/gl_str.txt";
  const std::string line = "PERSONALITY_HORDE_DESCRIPTION\t\"x\"\r\n";
  // In the order of their paths, byte by byte: "S" before "c".
  const std::vector<std::string> written = {
      "Scenarios/A/scen0000/default/" + table,
      "Scenarios/A/scen0000/english/" + table,
      "Scenarios/A/scen0000/german/" + table,
      "Scenarios/B/scen0000/english/" + table, // a civilisation.txt of its own changes nothing
      "ctp2_data/default/" + table,
      "ctp2_data/german/" + table,
  };
  const std::vector<std::string> untouched = {
      "Scenarios/C/scen0000/english/" + table, // C has its own personalities
      "Scenarios/C/scen0000/german/" + table,
      "Scenarios/A/scen0000/german/gamedata/other.txt",
      "Scenarios/A/" + table, // no scenario folder's
      "Scenarios/A/scen0000/german/" + table + "x",
      "ctp2_data/german/gamedata/sub/gl_str.txt",
      "ctp2_data/german/other/gl_str.txt",
  };
  for (const std::string& path : written)
    old[path] = line;
  for (const std::string& path : untouched)
    old[path] = line;
  old["Scenarios/B/scen0000/default/gamedata/civilisation.txt"] = old[Civ];
  old["Scenarios/C/scen0000/default/gamedata/civilisation.txt"] = old[Civ];
  old["Scenarios/C/scen0000/default/aidata/personalities.txt"] = old[Pers];

  EXPECT_EQ(model::OtherTables(old), written);
  const installation::Result result = installation::Model(old, 5);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  ASSERT_GT(result.distinct, 0);
  const std::string after = result.files.at(English).substr(
      std::string("PERSONALITY_HORDE_DESCRIPTION \"Murderer\"").size());
  for (const std::string& path : written)
    EXPECT_EQ(result.files.at(path), "PERSONALITY_HORDE_DESCRIPTION\t\"x\"" + after) << path;
  for (const std::string& path : untouched)
    EXPECT_EQ(result.files.at(path), line) << path;
}

TEST(Model, TablesStayWithoutTheBarbariansKey) {
  Files old = Small();
  old[German] = "PERSONALITY_HORDE_DESCRIPTION \"x\"\r\n";
  old["ctp2_data/french/gamedata/gl_str.txt"] = "PERSONALITY_HORDE \"x\"\r\n";
  Files keyless = old;
  keyless[Pers] = "PERSONALITY_HORDE {\r\n  Exploration: Wide\r\n}\r\n";
  for (const Files& files : {old, keyless}) {
    const installation::Result result = installation::Model(files, 5);
    ASSERT_EQ(result.outcome, Outcome::Completed);
    EXPECT_NE(result.files.at(English), files.at(English));
    EXPECT_EQ(result.files.at("ctp2_data/french/gamedata/gl_str.txt"),
              files.at("ctp2_data/french/gamedata/gl_str.txt"));
  }
  EXPECT_NE(installation::Model(old, 5).files.at(German), old.at(German));
  EXPECT_EQ(installation::Model(keyless, 5).files.at(German), keyless.at(German));
}

TEST(Model, DuplicatesGetTheNameButNoSecondRecord) {
  // Thirty leaders draw the same traits twice for some seed below a hundred.
  Files old = Small();
  for (int i = 0; i < 15; ++i)
    old[Civ] += "C {\r\n\tCIV_PERSONALITY_MALE \"A\"\r\n\tCIV_PERSONALITY_FEMALE \"B\"\r\n}\r\n";
  for (std::uint32_t seed = 0; seed < 100; ++seed) {
    const installation::Result result = installation::Model(old, seed);
    ASSERT_EQ(result.outcome, Outcome::Completed);
    ASSERT_EQ(result.generated, 32);
    if (result.distinct == result.generated)
      continue;
    const std::vector<std::string> names = NamesDrawn(seed, 32);
    const std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(static_cast<std::size_t>(result.distinct), unique.size());
    auto count = [](const std::string& text, const std::string& part) {
      int n = 0;
      for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
      return n;
    };
    for (const std::string& name : unique) {
      const int uses = static_cast<int>(std::count(names.begin(), names.end(), name));
      EXPECT_EQ(count(result.files.at(Civ), "\"PERSONALITY_" + name + "\""), uses);
      EXPECT_EQ(count(result.files.at(Pers), "PERSONALITY_" + name + "{"), 1);
      EXPECT_EQ(count(result.files.at(English), "PERSONALITY_" + name + "_DESCRIPTION \""), 1);
    }
    return;
  }
  FAIL() << "no seed drew a duplicate";
}

// ---------------------------------------------------------------------------------------------
// The fixtures.

std::vector<std::pair<const char*, Files>> Fixtures() {
  return {{"original", installation::OriginalRelease()}};
}

TEST(Model, KeepsEveryFixturePlayableRunAfterRun) {
  for (const auto& [name, old] : Fixtures()) {
    const installation::Problems before = installation::Check(old);
    const installation::Result first = installation::Model(old, 1234);
    ASSERT_EQ(first.outcome, Outcome::Completed) << name;
    EXPECT_GT(first.distinct, 0);
    EXPECT_EQ(installation::Regressions(before, installation::Check(first.files)),
              std::vector<std::string>{})
        << name;
    const installation::Result second = installation::Model(first.files, 98765);
    ASSERT_EQ(second.outcome, Outcome::Completed) << name;
    EXPECT_EQ(installation::Regressions(before, installation::Check(second.files)),
              std::vector<std::string>{})
        << name;
    // A second run accumulates nothing: it makes from the first's result what it would have
    // made from the fixture.
    EXPECT_EQ(second.files, installation::Model(old, 98765).files) << name;
    EXPECT_NE(second.files, first.files) << name;
  }
}

TEST(Model, LeavesFilesItDoesNotWriteAlone) {
  for (const auto& [name, old] : Fixtures()) {
    const installation::Result result = installation::Model(old, 42);
    ASSERT_EQ(result.outcome, Outcome::Completed);
    std::set<std::string> may_change = {Civ, Pers, English};
    for (const std::string& table : model::OtherTables(old))
      may_change.insert(table);
    for (const auto& [path, bytes] : old) {
      if (!may_change.contains(path)) {
        EXPECT_EQ(result.files.at(path), bytes) << name << ": " << path;
      }
    }
    EXPECT_EQ(result.files.size(), old.size());
  }
}

} // namespace
