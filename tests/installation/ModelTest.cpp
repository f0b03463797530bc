// The model of a run over an installation, against expectations worked out by hand: the pieces
// one by one on small texts, then whole installations.

#include "Model.h"
#include "Fixtures.h"
#include "GameView.h"
#include "Labels.h"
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

// What a run past the existence tests leaves beside the game's files, unchanged or new: the lock,
// and for each original file it replaced, its copy as the file was.
Files Backed(Files now, const Files& old, const std::vector<std::string>& originals = {}) {
  now.try_emplace(installation::LockPath);
  for (const std::string& path : originals)
    now[installation::BackupOf(path)] = old.at(path);
  return now;
}

// Generated names, and names that only look like one.
const std::string G1 = "WIDEMAXIMUMMILITARYAGRESSIVECHAOTICEVIL";
const std::string G2 = "MINIMALAVERAGEDIPLOMATICPASSIVELAWFULGOOD";
const std::string G3 = "MEDIUMAVERAGEECOTOPIANNEUTRALNEUTRALNEUTRAL";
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
    model::Names met;
    const std::optional<std::string> kept = model::WithoutEarlierRecords(c.rest, {}, &met);
    ASSERT_TRUE(kept) << c.what;
    EXPECT_EQ(*kept, c.kept) << c.what;
  }
  struct Keeping {
    const char* what;
    model::Names keep;
    std::string kept;
    model::Names met;
  };
  const std::string two =
      "\r\nPERSONALITY_OWN {\r\n}\r\n" + g1 + " {\r\n  x\r\n}\r\n\r\n" + g2 + " {\r\n}\r\n";
  const Keeping keeping[] = {
      {"one kept where it stands, its line ends with it",
       {g1},
       "\r\nPERSONALITY_OWN {\r\n}\r\n" + g1 + " {\r\n  x\r\n}\r\n",
       {g1, g2}},
      {"both kept", {g1, g2}, two, {g1, g2}},
      {"a name kept that no record has",
       {"PERSONALITY_" + NotG1},
       "\r\nPERSONALITY_OWN {\r\n}\r\n",
       {g1, g2}},
  };
  for (const Keeping& c : keeping) {
    model::Names met;
    const std::optional<std::string> kept = model::WithoutEarlierRecords(two, c.keep, &met);
    ASSERT_TRUE(kept) << c.what;
    EXPECT_EQ(*kept, c.kept) << c.what;
    EXPECT_EQ(met, c.met) << c.what;
  }
  model::Names met;
  for (const std::string& unclosed :
       {"\r\n\r\n" + g1 + "{\r\n  Exploration: Wide\r\n", std::string("\r\nPERSONALITY_OWN {\r\n"),
        std::string("\r\n{ {\r\n}"), "\r\n" + g1 + " {\r\n  A { B }\r\n// }\r\n"})
    EXPECT_FALSE(model::WithoutEarlierRecords(unclosed, {}, &met)) << unclosed;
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
    EXPECT_EQ(model::WithoutEarlierLines(c.rest, {}), c.kept) << c.what;
  // Kept: the lines of the records named, where they stand.
  const std::string both = "\r\nA \"a\"\r\n" + k1 + " \"x\"\r\n  " + k2 + " \"y\"\r\nB";
  const Case keeping[] = {
      {"the first", both, "\r\nA \"a\"\r\n" + k1 + " \"x\"\r\n  B"},
      {"the second", both, "\r\nA \"a\"\r\n  " + k2 + " \"y\"\r\nB"},
  };
  EXPECT_EQ(model::WithoutEarlierLines(both, {"PERSONALITY_" + G1}), keeping[0].kept)
      << keeping[0].what;
  EXPECT_EQ(model::WithoutEarlierLines(both, {"PERSONALITY_" + G2}), keeping[1].kept)
      << keeping[1].what;
  EXPECT_EQ(model::WithoutEarlierLines(both, {"PERSONALITY_" + G1, "PERSONALITY_" + G2}), both);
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

TEST(ModelPieces, LabelsAreInTheLanguageOfTheTablesFolder) {
  struct Case {
    const char* table;
    std::string language;
  };
  const Case tables[] = {
      {"ctp2_data/english/gamedata/gl_str.txt", "english"},
      {"ctp2_data/german/gamedata/gl_str.txt", "german"},
      {"Scenarios/A/scen0000/French/gamedata/gl_str.txt", "french"},
      {"ctp2_data/ITALIAN/gamedata/gl_str.txt", "italian"},
      {"Scenarios/A/scen0001/spanish/gamedata/gl_str.txt", "spanish"},
      {"ctp2_data/czech/gamedata/gl_str.txt", "english"},
      {"ctp2_data/default/gamedata/gl_str.txt", "english"},
      {"Scenarios/german/scen0000/polish/gamedata/gl_str.txt", "english"},
  };
  for (const Case& c : tables)
    EXPECT_EQ(installation::LanguageOfTable(c.table), c.language) << c.table;

  // Exploration, Expansion, Discovery, Conquest, Trustworthiness, Alignment.
  struct Worked {
    int choice[6];
    const char* language;
    const char* label;
  };
  const Worked worked[] = {
      {{2, 1, 4, 2, 2, 2}, "english", "Explorer, Expansive Aggressor, Untrustworthy Egoist"},
      {{0, 1, 0, 0, 0, 0},
       "german",
       "Einzelg\xE4nger, expansiver Pazifist, verl\xE4sslicher Altruist"},
      {{2, 1, 1, 2, 2, 2},
       "french",
       "Explorateur, agresseur expansionniste, \xE9go\xEFste peu fiable"},
      {{1, 0, 2, 1, 1, 2}, "french", "\xC9go\xEFste"},
      {{1, 1, 3, 1, 0, 1}, "italian", "Espansionista, persona responsabile"},
      {{1, 0, 0, 1, 1, 1}, "spanish", "Persona corriente"},
      {{0, 1, 0, 0, 0, 0}, "spanish", "Solitario, pacifista expansionista, altruista responsable"},
      {{1, 0, 0, 1, 0, 2}, "german", "Verl\xE4sslicher Egoist"},
  };
  for (const Worked& w : worked)
    EXPECT_EQ(installation::Label(w.choice, w.language), w.label) << w.language;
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
// The description lines of P0, P1 and P2, in English or, with german, in German.
std::string Lines(const std::string& e, bool german = false) {
  const char* const labels[2][3] = {
      {"Pacifist, Responsible Altruist", "Explorer, Expansive Aggressor, Altruist",
       "Expansive Pacifist, Altruist"},
      {"Pazifist, verl\xE4sslicher Altruist", "Entdecker, expansiver Aggressor, Altruist",
       "Expansiver Pazifist, Altruist"}};
  const auto& in = labels[german ? 1 : 0];
  return e + "PERSONALITY_" + P0 + "_DESCRIPTION \"" + in[0] + "\"" + e + "PERSONALITY_" + P1 +
         "_DESCRIPTION \"" + in[1] + "\"" + e + "PERSONALITY_" + P2 + "_DESCRIPTION \"" + in[2] +
         "\"";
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

// personalities.txt: the barbarians', then the game's own with two earlier runs' records in
// the middle: one that the leaders of ThreeLeaders name, one that no leader names.
const std::string Head =
    "# 3\r\n// barbarians first\r\nPERSONALITY_HORDE {\r\n"
    "  Exploration: Medium\r\n  Description PERSONALITY_HORDE_DESCRIPTION\r\n}";
const std::string OwnRecords = "\r\n\r\nPERSONALITY_SCHOLAR {\r\n  Exploration: Minimal\r\n}";
const std::string EarlierRecord = "\r\n\r\nPERSONALITY_" + G1 + "{\r\n  Exploration: Wide\r\n}";
const std::string UnnamedRecord = "\r\n\r\nPERSONALITY_" + G2 + "{\r\n  Exploration: Minimal\r\n}";
const std::string MoreOwnRecords = "\r\n\r\nPERSONALITY_MERCHANT {\r\n  Exploration: Wide\r\n}\r\n";

TEST(Model, RewritesTheWholeGameAsWorkedOutByHand) {
  ASSERT_EQ(NamesDrawn(7, 3), (std::vector<std::string>{P0, P1, P2}));
  Files old;
  old[Civ] = ThreeLeaders("\r\n");
  old[Pers] = Head + OwnRecords + EarlierRecord + UnnamedRecord + MoreOwnRecords;
  old[English] = "TITLE\t\t\"A World\"\r\n"
                 "PERSONALITY_HORDE_DESCRIPTION\t\t\"Pitiless Murderer\"\r\n"
                 "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Patient\"\r\n"
                 "PERSONALITY_" +
                 G1 +
                 "_DESCRIPTION \"Explorer\"\r\n"
                 "PERSONALITY_" +
                 G3 +
                 "_DESCRIPTION \"Of no record\"\r\n"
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
  expected[Pers] = Head + FlatP0("\r\n") + FlatP1("\r\n") + FlatP2("\r\n") + OwnRecords +
                   EarlierRecord + MoreOwnRecords;
  expected[English] = "TITLE\t\t\"A World\"\r\n"
                      "PERSONALITY_HORDE_DESCRIPTION\t\t\"Pitiless Murderer\"" +
                      Lines("\r\n") +
                      "\r\nPERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Patient\"\r\n"
                      "PERSONALITY_" +
                      G1 +
                      "_DESCRIPTION \"Explorer\"\r\n"
                      "PERSONALITY_MERCHANT_DESCRIPTION\t\t\"Shrewd\"\r\n"
                      "CITY\t\t\"A PERSONALITY_" +
                      G1 + "_DESCRIPTION mention\"\r\n";
  expected[German] =
      "TITEL\t\t\"Eine Welt\"\r\n"
      "  PERSONALITY_HORDE_DESCRIPTION\t\t\"Gnadenloser M\xF6rder\"" +
      Lines("\r\n", true) +
      "\t// tail\r\nPERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Geduldig\"\r\nPERSONALITY_" + G1 +
      "_DESCRIPTION \"Entdecker\"";
  expected["ctp2_data/default/gamedata/gl_str.txt"] =
      "\nPERSONALITY_HORDE_DESCRIPTION \"x\"" + Lines("\n") + "\n";
  for (const auto& [path, bytes] : expected)
    EXPECT_EQ(result.files.at(path), bytes) << path;
  // Only the default table holds nothing of an earlier run; its copy is already there.
  EXPECT_EQ(result.files, Backed(expected, old, {"ctp2_data/default/gamedata/gl_str.txt"}));
  EXPECT_EQ(result.written,
            (std::vector<std::string>{English, "ctp2_data/default/gamedata/gl_str.txt", German,
                                      Pers, Civ}));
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
            "PERSONALITY_HORDE_DESCRIPTION \"M\xF6rder\"" + Lines("\r\n", true) + "\r\n");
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
    // Missing files and a scenario refused stop the run before it takes the lock.
    const bool before_the_lock =
        c.outcome == Outcome::NotFound || c.outcome == Outcome::ScenarioWithoutCivilisation;
    EXPECT_EQ(result.files, before_the_lock ? old : Backed(old, old)) << c.what;
    EXPECT_EQ(result.written, std::vector<std::string>{}) << c.what;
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
  // Each gets the English table's lines, or the German ones where its folder is german.
  const std::string after = result.files.at(English).substr(
      std::string("PERSONALITY_HORDE_DESCRIPTION \"Murderer\"").size());
  const std::string german = result.files.at("ctp2_data/german/" + table);
  EXPECT_NE(german, "PERSONALITY_HORDE_DESCRIPTION\t\"x\"" + after);
  for (const std::string& path : written)
    EXPECT_EQ(result.files.at(path), path.find("/german/") != std::string::npos
                                         ? german
                                         : "PERSONALITY_HORDE_DESCRIPTION\t\"x\"" + after)
        << path;
  for (const std::string& path : untouched)
    EXPECT_EQ(result.files.at(path), line) << path;
  std::vector<std::string> replaced = {English};
  replaced.insert(replaced.end(), written.begin(), written.end());
  replaced.insert(replaced.end(), {Pers, Civ});
  EXPECT_EQ(result.written, replaced);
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
  EXPECT_EQ(installation::Model(old, 5).written,
            (std::vector<std::string>{English, German, Pers, Civ}));
  EXPECT_EQ(installation::Model(keyless, 5).written,
            (std::vector<std::string>{English, Pers, Civ}));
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
// The edition's layout and the mixture.

TEST(ModelPieces, StrategyLinesKeepTheEditionsColumns) {
  EXPECT_EQ(model::StrategyLine("FullAttackStrategy", "STRATEGY_ATTACK", 250),
            "  FullAttackStrategy       {  Strategy STRATEGY_ATTACK            Priority 250  }");
  EXPECT_EQ(model::StrategyLine("StartHighDefenceStrategy", "STRATEGY_DEFENSE_VERY_HIGH", 2000),
            "  StartHighDefenceStrategy {  Strategy STRATEGY_DEFENSE_VERY_HIGH Priority 2000 }");
  EXPECT_EQ(model::StrategyLine("A", "S", 75), "  A                        {  Strategy S"
                                               "                          Priority 75   }");
}

// Seed 7's first personality (Medium, Average, Ecotopian, Passive, Lawful, Good) as a record of
// the edition's layout, by hand.
std::string NestedP0(const std::string& e, const std::string& island) {
  const std::string padded_island = island + std::string(27 - island.size(), ' ');
  return e + e + "PERSONALITY_" + P0 + " {" + e + "  DefaultStrategy STRATEGY_ECOTOPIAN_DEFAULT" +
         e + e +
         "  FullAttackStrategy       {  Strategy STRATEGY_ATTACK            Priority 250  }" + e +
         "  BuildupStrengthStrategy  {  Strategy STRATEGY_DEFEND            Priority 75   }" + e +
         "  SeigeCitiesStrategy      {  Strategy STRATEGY_SEIGE             Priority 200  }" + e +
         e + "  LastStartTurn 75" + e +
         "  StartStrategy            {  Strategy STRATEGY_CAREFUL_START     Priority 200  }" + e +
         e + "  MinimumNukesStrategy     {  Strategy STRATEGY_MINIMAL_NUKES     Priority 100  }" +
         e + "  LowNukesStrategy         {  Strategy STRATEGY_MINIMAL_NUKES     Priority 100  }" +
         e + "  AverageNukesStrategy     {  Strategy STRATEGY_AVERAGE_NUKES     Priority 100  }" +
         e + "  MaximumNukesStrategy     {  Strategy STRATEGY_MAXIMUM_NUKES     Priority 100  }" +
         e + e +
         "  ExpansionStrategy        {  Strategy STRATEGY_SETTLE_COMPACT    Priority 1100 }" + e +
         "  ExplorationStrategy      {  Strategy STRATEGY_EXPLORE_FAR       Priority 1000 }" + e +
         e + "  MaxIslandSize 100" + e + "  IslandNationStrategy     {  Strategy " + padded_island +
         "Priority 150  }" + e + e +
         "  StartLowDefenceStrategy  {  Strategy STRATEGY_DEFENSE_NONE      Priority 800  }" + e +
         "  StartHighDefenceStrategy {  Strategy STRATEGY_DEFENSE_VERY_LOW  Priority 800  }" + e +
         e + "  DefenceNoneStrategy      {  Strategy STRATEGY_DEFENSE_NONE      Priority 800  }" +
         e + "  DefenceVeryLowStrategy   {  Strategy STRATEGY_DEFENSE_VERY_LOW  Priority 800  }" +
         e + "  DefenceLowStrategy       {  Strategy STRATEGY_DEFENSE_LOW       Priority 800  }" +
         e + "  DefenceMediumStrategy    {  Strategy STRATEGY_DEFENSE_MEDIUM    Priority 800  }" +
         e + "  DefenceHighStrategy      {  Strategy STRATEGY_DEFENSE_HIGH      Priority 800  }" +
         e + "  DefenceVeryHighStrategy  {  Strategy STRATEGY_DEFENSE_VERY_HIGH Priority 800  }" +
         e + e + "  CitiesOverLimit 1" + e +
         "  OverCityLimitStrategy    {  Strategy STRATEGY_TOO_MANY_CITIES   Priority 2000 }" + e +
         "  NoRevolutionStrategy     {  Strategy STRATEGY_NO_REVOLUTON      Priority 2000 }" + e +
         e + "  Exploration: Medium" + e + "  Expansion: Average" + e + "  Discovery: Ecotopian" +
         e + "  Conquest: Passive" + e + "  Trustworthiness: Lawful" + e + "  Alignment: Good" + e +
         e + "  StrongGreeting DIP_GREETING_FIRST_FOREIGN_0" + e +
         "  WeakGreeting DIP_GREETING_FIRST_FOREIGN_2" + e + e + "  ThreatFollowThrough 0.55" + e +
         "  Description PERSONALITY_" + P0 + "_DESCRIPTION" + e + "}";
}

TEST(ModelPieces, NestedRecordAsWorkedOutByHand) {
  RandomSource::Seed(7);
  const TPerson p0;
  ASSERT_EQ(p0.GetName(), P0);
  EXPECT_EQ(model::NestedRecord(p0, "\r\n", "STRATEGY_ISLAND_ECOTOPIAN"),
            NestedP0("\r\n", "STRATEGY_ISLAND_ECOTOPIAN"));
  EXPECT_EQ(model::NestedRecord(p0, "\n", "STRATEGY_ISLAND_NATION"),
            NestedP0("\n", "STRATEGY_ISLAND_NATION"));
}

// Whether text holds the strategy line of block naming strategy.
bool Names(const std::string& text, const std::string& block, const std::string& strategy) {
  const std::string prefix = "  " + block;
  for (std::size_t at = text.find(prefix); at != std::string::npos;
       at = text.find(prefix, at + 1)) {
    const std::size_t line_end = text.find('\n', at);
    const std::string line = text.substr(at, line_end - at);
    if (line.find("{  Strategy " + strategy + " ") != std::string::npos &&
        line.substr(prefix.size(), 1) == " ")
      return true;
  }
  return false;
}

TEST(ModelPieces, NestedRecordsFollowTheTraits) {
  // Exploration, Expansion, Discovery, Conquest, Trustworthiness, Alignment.
  struct Case {
    std::array<int, 6> choice;
    std::vector<std::pair<std::string, std::string>> named; // block, strategy
    bool strike;
  };
  const Case cases[] = {
      {{2, 1, 0, 2, 2, 2}, // Wide Maximum Military Agressive Chaotic Evil
       {{"DefaultStrategy", "STRATEGY_MILITARIST_DEFAULT"},
        {"StartStrategy", "STRATEGY_AGRESSIVE_START"},
        {"MinimumNukesStrategy", "STRATEGY_MINIMAL_NUKES"},
        {"LowNukesStrategy", "STRATEGY_AVERAGE_NUKES"},
        {"AverageNukesStrategy", "STRATEGY_MAXIMUM_NUKES"},
        {"MaximumNukesStrategy", "STRATEGY_MAXIMUM_NUKES"},
        {"ExpansionStrategy", "STRATEGY_SETTLE_LARGE"},
        {"ExplorationStrategy", "STRATEGY_EXPLORE_WIDE"},
        {"DefenceVeryLowStrategy", "STRATEGY_DEFENSE_NONE"},
        {"DefenceVeryHighStrategy", "STRATEGY_DEFENSE_HIGH"}},
       true},
      {{0, 0, 3, 0, 2, 2}, // Minimal Average Scientist Passive Chaotic Evil
       {{"DefaultStrategy", "STRATEGY_SCIENTIST_DEFAULT"},
        {"StartStrategy", "STRATEGY_CAREFUL_START"},
        {"LowNukesStrategy", "STRATEGY_MINIMAL_NUKES"},
        {"ExplorationStrategy", "STRATEGY_EXPLORE_NEAR"},
        {"ExpansionStrategy", "STRATEGY_SETTLE_COMPACT"},
        {"DefenceVeryLowStrategy", "STRATEGY_DEFENSE_NONE"}}, // Minimal defends little
       true},
      {{1, 0, 1, 1, 2, 2}, // Medium Average Diplomatic Neutral Chaotic Evil
       {{"DefaultStrategy", "STRATEGY_DIPLOMATIC_DEFAULT"},
        {"StartStrategy", "STRATEGY_CAREFUL_START"},
        {"DefenceNoneStrategy", "STRATEGY_DEFENSE_NONE"},
        {"DefenceVeryLowStrategy", "STRATEGY_DEFENSE_VERY_LOW"},
        {"DefenceVeryHighStrategy", "STRATEGY_DEFENSE_VERY_HIGH"}},
       false},
      {{2, 0, 0, 1, 2, 1}, // Wide Average Military Neutral Chaotic Neutral: no strike
       {{"StartStrategy", "STRATEGY_AGRESSIVE_START"},
        {"ExplorationStrategy", "STRATEGY_EXPLORE_WIDE"}},
       false},
      {{1, 1, 2, 0, 1, 2}, // Medium Maximum Economic Passive Neutral Evil
       {{"DefaultStrategy", "STRATEGY_ECONOMIC_DEFAULT"},
        {"StartStrategy", "STRATEGY_AGRESSIVE_START"},
        {"ExplorationStrategy", "STRATEGY_EXPLORE_FAR"}},
       false},
      {{1, 0, 4, 0, 0, 0}, // Medium Average Ecotopian Passive Lawful Good
       {{"DefaultStrategy", "STRATEGY_ECOTOPIAN_DEFAULT"}},
       false},
  };
  for (const Case& c : cases) {
    RandomSource::Seed(1);
    TPerson person;
    for (int trait = 0; trait < 6; ++trait)
      person.Choice[trait] = c.choice[trait];
    const std::string record = model::NestedRecord(person, "\n", "STRATEGY_ISLAND_X");
    SCOPED_TRACE(person.GetName());
    for (const auto& [block, strategy] : c.named) {
      if (block == "DefaultStrategy")
        EXPECT_NE(record.find("\n  DefaultStrategy " + strategy + "\n"), std::string::npos);
      else
        EXPECT_TRUE(Names(record, block, strategy)) << block << " " << strategy;
    }
    EXPECT_EQ(Names(record, "NuclearStrikeStrategy", "STRATEGY_LAUNCH_NUKES"), c.strike);
    EXPECT_TRUE(Names(record, "IslandNationStrategy", "STRATEGY_ISLAND_X"));
  }
}

TEST(ModelPieces, IslandStrategiesFollowTheMainStrategies) {
  RandomSource::Seed(1);
  TPerson person;
  const std::pair<int, const char*> discoveries[] = {
      {0, "MILITARIST"}, {1, "DIPLOMATIC"}, {2, "ECONOMIC"}, {3, "SCIENTIST"}, {4, "ECOTOPIAN"}};
  for (const auto& [discovery, word] : discoveries) {
    person.Choice[TPerson::Discovery] = discovery;
    const std::string own = std::string("STRATEGY_ISLAND_") + word;
    EXPECT_EQ(model::IslandStrategy(person, {own, "STRATEGY_ISLAND_NATION"}), own);
    EXPECT_EQ(model::IslandStrategy(person, {"STRATEGY_ISLAND_NATION"}), "STRATEGY_ISLAND_NATION");
    EXPECT_EQ(model::IslandStrategy(person, {"STRATEGY_ISLAND_XYZ"}), "STRATEGY_ISLAND_NATION");
  }
}

TEST(ModelPieces, StrategiesAreDefinedAtLineStartsOutsideBraces) {
  const std::string strategies = "// STRATEGY_COMMENTED {\n"
                                 "STRATEGY_A {\n  STRATEGY_NESTED { }\n}\n"
                                 "  \tSTRATEGY_B\n{\n}\n"
                                 "STRATEGY_C{}\n"
                                 "x STRATEGY_NOT_AT_LINE_START { }\n"
                                 "STRATEGY_NO_BRACE\nOTHER_D {\n}\n"
                                 "# STRATEGY_E {\n"
                                 "STRATEGY_F // c\n{ }\n";
  EXPECT_EQ(installation::syntax::DefinedStrategies(strategies),
            (std::set<std::string, std::less<>>{"STRATEGY_A", "STRATEGY_B", "STRATEGY_C"}));
}

// A strategies.txt defining names, one empty record each.
std::string StrategiesDefining(const std::vector<std::string>& names, const std::string& e) {
  std::string text = "// strategies" + e;
  for (const std::string& name : names)
    text += name + " {" + e + "\tOffensiveUnitsPercent 0.3" + e + "}" + e;
  return text;
}

std::vector<std::string> EveryStrategy(bool per_discovery_island) {
  std::vector<std::string> names = installation::StrategiesAlwaysNamed();
  names.push_back(installation::GenericIslandStrategy);
  if (per_discovery_island) {
    for (const char* word : {"MILITARIST", "DIPLOMATIC", "ECONOMIC", "SCIENTIST"})
      names.push_back(std::string("STRATEGY_ISLAND_") + word); // no ECOTOPIAN
  }
  return names;
}

std::vector<std::string> Without(std::vector<std::string> names, const std::string& name) {
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
  return names;
}

// The edition's civilisation.txt: the barbarians with two female entries, a quoted and a bare
// value with a comment behind it, a female entry after a processed one, keys in comments and a
// key without a blank, a bare value ending at a "#".
std::string EditionLeaders(const std::string& e, const std::array<std::string, 3>& values) {
  return "#----" + e + "# PersonalityMale and PersonalityFemale name records." + e +
         "# CIV_PERSONALITY_MALE \"PERSONALITY_OLD\" is the old spelling." + e + e +
         "BARBARIAN\t#1" + e + "{" + e + "\tPersonalityMale\t\tPERSONALITY_HORDE" + e +
         "\tPersonalityFemale\tPERSONALITY_HORDE" + e + "\tPersonalityFemale\tPERSONALITY_HORDE" +
         e + "\tPersonalityDescription\tPERSONALITY_DESCRIPTION_BARBARIAN" + e + "}" + e +
         "LOWLANDER\t#2" + e + "{" + e + "\tPersonalityMale\t\t\"" + values[0] + "\"" + e +
         "\tPersonalityFemale\t" + values[1] + " # a trader" + e +
         "\tPersonalityFemale\tPERSONALITY_SECOND" + e +
         "\t# PersonalityMale PERSONALITY_COMMENTED" + e +
         "\tPersonalityMale:\tPERSONALITY_NOT_A_KEY" + e + "}" + e + "STEPPE\t#3" + e + "{" + e +
         "\tPersonalityMale " + values[2] + "#tail" + e + "}" + e;
}

// personalities.txt in the edition's layout: a nested first record with a "}" in a comment,
// the game's own records and an earlier run's nested record among them.
std::string NestedHead(const std::string& e) {
  return "# 3" + e + "// strategies follow the traits" + e + "PERSONALITY_HORDE {" + e +
         "  DefaultStrategy STRATEGY_MILITARIST_DEFAULT" + e + "  // a comment with a } in it" + e +
         "  FullAttackStrategy       {  Strategy STRATEGY_ATTACK            Priority 250  }" + e +
         "  Description PERSONALITY_HORDE_DESCRIPTION" + e + "}";
}
std::string NestedOwn(const std::string& e) {
  return e + e + "PERSONALITY_SCHOLAR {" + e +
         "  ExpansionStrategy { Strategy STRATEGY_SETTLE_COMPACT Priority 1100 }" + e +
         "  Description PERSONALITY_SCHOLAR_DESCRIPTION" + e + "}";
}
std::string NestedEarlier(const std::string& e) {
  return e + e + "PERSONALITY_" + G1 + " {" + e + "  DefaultStrategy STRATEGY_MILITARIST_DEFAULT" +
         e + "  FullAttackStrategy { Strategy STRATEGY_ATTACK Priority 250 }" + e + "}";
}
std::string NestedMoreOwn(const std::string& e) {
  return e + e + "PERSONALITY_MERCHANT {" + e + "  Description PERSONALITY_MERCHANT_DESCRIPTION" +
         e + "}" + e;
}

Files EditionInstallation(const std::string& e) {
  Files files;
  files[Civ] =
      EditionLeaders(e, {"PERSONALITY_SCHOLAR", "PERSONALITY_MERCHANT", "PERSONALITY_" + G2});
  files[Pers] = NestedHead(e) + NestedOwn(e) + NestedEarlier(e) + NestedMoreOwn(e);
  files[installation::StrategiesPath] = StrategiesDefining(EveryStrategy(true), e);
  files[English] = "PERSONALITY_HORDE_DESCRIPTION\t\"Pitiless Murderer\"" + e +
                   "PERSONALITY_SCHOLAR_DESCRIPTION\t\"Patient\"" + e;
  files[German] = "PERSONALITY_HORDE_DESCRIPTION\t\"Gnadenloser M\xF6rder\"" + e + "PERSONALITY_" +
                  G1 + "_DESCRIPTION \"Fr\xFChere\"" + e;
  return files;
}

Files EditionRewritten(const std::string& e) {
  RandomSource::Seed(7);
  const TPerson p0, p1, p2;
  Files files = EditionInstallation(e);
  files[Civ] = EditionLeaders(e, {"PERSONALITY_" + P0, "PERSONALITY_" + P1, "PERSONALITY_" + P2});
  // Ecotopian has no island strategy of its own here; Military has.
  files[Pers] = NestedHead(e) + NestedP0(e, "STRATEGY_ISLAND_NATION") +
                model::NestedRecord(p1, e, "STRATEGY_ISLAND_NATION") +
                model::NestedRecord(p2, e, "STRATEGY_ISLAND_MILITARIST") + NestedOwn(e) +
                NestedMoreOwn(e);
  files[English] = "PERSONALITY_HORDE_DESCRIPTION\t\"Pitiless Murderer\"" + Lines(e) + e +
                   "PERSONALITY_SCHOLAR_DESCRIPTION\t\"Patient\"" + e;
  // The earlier record goes, as no leader names it; its description stays, as the game loads
  // it with the new tables until personalities.txt is replaced.
  files[German] = "PERSONALITY_HORDE_DESCRIPTION\t\"Gnadenloser M\xF6rder\"" + Lines(e, true) + e +
                  "PERSONALITY_" + G1 + "_DESCRIPTION \"Fr\xFChere\"" + e;
  return files;
}

TEST(Model, RewritesTheEditionsLayoutAsWorkedOutByHand) {
  ASSERT_EQ(NamesDrawn(7, 3), (std::vector<std::string>{P0, P1, P2}));
  for (const std::string e : {"\n", "\r\n"}) { // the edition's LF, and CR LF files of its layout
    SCOPED_TRACE(e == "\n" ? "LF" : "CR LF");
    const installation::Result result = installation::Model(EditionInstallation(e), 7);
    ASSERT_EQ(result.outcome, Outcome::Completed)
        << installation::Describe(result.outcome) << " " << result.subject;
    EXPECT_EQ(result.generated, 3);
    const Files expected = EditionRewritten(e);
    for (const auto& [path, bytes] : expected)
      EXPECT_EQ(result.files.at(path), bytes) << path;
    // Earlier runs wrote into all but the English table.
    EXPECT_EQ(result.files, Backed(expected, EditionInstallation(e), {English}));
  }
}

TEST(Model, OriginalCivilisationWithANestedFirstRecord) {
  ASSERT_EQ(NamesDrawn(7, 3), (std::vector<std::string>{P0, P1, P2}));
  Files old;
  old[Civ] = ThreeLeaders("\r\n");
  old[Pers] = NestedHead("\r\n") + NestedOwn("\r\n") + "\r\n";
  old[installation::StrategiesPath] = StrategiesDefining(EveryStrategy(false), "\r\n");
  old[English] = "PERSONALITY_HORDE_DESCRIPTION\t\"Murderer\"\r\n";
  const installation::Result result = installation::Model(old, 7);
  ASSERT_EQ(result.outcome, Outcome::Completed) << installation::Describe(result.outcome);
  EXPECT_EQ(result.files.at(Civ), ThreeLeadersRewritten("\r\n"));
  RandomSource::Seed(7);
  const TPerson p0, p1, p2;
  EXPECT_EQ(result.files.at(Pers), NestedHead("\r\n") + NestedP0("\r\n", "STRATEGY_ISLAND_NATION") +
                                       model::NestedRecord(p1, "\r\n", "STRATEGY_ISLAND_NATION") +
                                       model::NestedRecord(p2, "\r\n", "STRATEGY_ISLAND_NATION") +
                                       NestedOwn("\r\n") + "\r\n");
}

TEST(Model, AFlatFirstRecordAfterABraceInAComment) {
  ASSERT_EQ(NamesDrawn(7, 3), (std::vector<std::string>{P0, P1, P2}));
  Files old;
  old[Civ] = ThreeLeaders("\r\n");
  const std::string head = "// { and } in a comment\r\n# {\r\nPERSONALITY_HORDE {\r\n"
                           "  Description PERSONALITY_HORDE_DESCRIPTION\r\n}";
  old[Pers] = head + "\r\n";
  old[English] = "PERSONALITY_HORDE_DESCRIPTION\t\"Murderer\"\r\n";
  const installation::Result result = installation::Model(old, 7);
  ASSERT_EQ(result.outcome, Outcome::Completed);
  EXPECT_EQ(result.files.at(Pers),
            head + FlatP0("\r\n") + FlatP1("\r\n") + FlatP2("\r\n") + "\r\n");
}

TEST(Model, EditionRefusalsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Files&)> change;
    Outcome outcome;
  };
  const std::string harbour = "Scenarios/HARBOUR/scen0000/default/aidata/strategies.txt";
  const std::string strategies = installation::StrategiesPath;
  auto replace = [](std::string& text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
  };
  const Case cases[] = {
      {"both spellings at line starts",
       [&](Files& f) {
         replace(f[Civ], "\tPersonalityFemale\tPERSONALITY_SECOND",
                 "\tCIV_PERSONALITY_FEMALE \"X\"");
       },
       Outcome::BothSpellings},
      {"both spellings, before a missing head",
       [&](Files& f) { f[Civ] = "\tCIV_PERSONALITY_FEMALE \"X\"\n\tPersonalityFemale X\n"; },
       Outcome::BothSpellings},
      {"only female entries",
       [&](Files& f) { f[Civ] = "A {\n\tPersonalityFemale\tPERSONALITY_X\n}\n"; },
       Outcome::NoHeadAnchor},
      {"a key with blanks only to the line end",
       [&](Files& f) {
         replace(f[Civ], "\tPersonalityMale " + std::string("PERSONALITY_") + G2 + "#tail",
                 "\tPersonalityMale \t");
       },
       Outcome::MissingValue},
      {"a key with a comment for its value",
       [&](Files& f) { replace(f[Civ], "PERSONALITY_MERCHANT # a trader", "# a trader"); },
       Outcome::MissingValue},
      {"a quote not closed on its line",
       [&](Files& f) { replace(f[Civ], "\"PERSONALITY_SCHOLAR\"", "\"PERSONALITY_SCHOLAR"); },
       Outcome::MissingValue},
      {"a key at the very end of the file",
       [&](Files& f) {
         f[Civ].resize(f[Civ].find("\tPersonalityMale PERSONALITY_" + G2));
         f[Civ] += "\tPersonalityMale ";
       },
       Outcome::MissingValue},
      {"a male entry right after a processed one",
       [&](Files& f) {
         replace(f[Civ], "\tPersonalityFemale\tPERSONALITY_MERCHANT",
                 "\tPersonalityMale\tPERSONALITY_MERCHANT");
       },
       Outcome::FemaleMissing},
      {"no strategies.txt", [&](Files& f) { f.erase(strategies); }, Outcome::MissingStrategies},
      {"strategies.txt without one the table names",
       [&](Files& f) {
         f[strategies] = StrategiesDefining(Without(EveryStrategy(true), "STRATEGY_SEIGE"), "\n");
       },
       Outcome::MissingStrategies},
      {"no island strategy for Ecotopian, and none for all",
       [&](Files& f) {
         f[strategies] =
             StrategiesDefining(Without(EveryStrategy(true), "STRATEGY_ISLAND_NATION"), "\n");
       },
       Outcome::MissingStrategies},
      {"a scenario's strategies.txt without the island strategy chosen against the main one",
       [&](Files& f) {
         f[harbour] =
             StrategiesDefining(Without(EveryStrategy(false), "STRATEGY_ISLAND_NATION"), "\n");
       },
       Outcome::ScenarioMissingStrategies},
      {"a scenario's strategies.txt without one the table names",
       [&](Files& f) {
         f[harbour] = StrategiesDefining(Without(EveryStrategy(true), "STRATEGY_DEFEND"), "\n");
       },
       Outcome::ScenarioMissingStrategies},
      {"strategies are checked before the leader entries",
       [&](Files& f) {
         f.erase(strategies);
         replace(f[Civ], "PERSONALITY_MERCHANT # a trader", "# a trader");
       },
       Outcome::MissingStrategies},
      {"an earlier run's nested record that never closes",
       [&](Files& f) { f[Pers] += "\nPERSONALITY_" + G2 + " {\n  A { Strategy B }\n"; },
       Outcome::UnclosedRecord},
  };
  for (const Case& c : cases) {
    Files old = EditionInstallation("\n");
    c.change(old);
    if (HasFatalFailure())
      return;
    const installation::Result result = installation::Model(old, 7);
    EXPECT_EQ(result.outcome, c.outcome)
        << c.what << ": " << installation::Describe(result.outcome);
    EXPECT_EQ(result.files, Backed(old, old)) << c.what;
  }
  // The first scenario in the order of paths is named; one with personalities of its own, or a
  // strategies.txt outside default/, is not looked at.
  Files old = EditionInstallation("\n");
  const std::string lacking =
      StrategiesDefining(Without(EveryStrategy(true), "STRATEGY_DEFEND"), "\n");
  old["Scenarios/A/scen0000/default/aidata/strategies.txt"] = lacking;
  old["Scenarios/A/scen0000/default/aidata/personalities.txt"] = old[Pers];
  old["Scenarios/A/scen0000/default/gamedata/civilisation.txt"] = old[Civ];
  old["Scenarios/B/scen0000/english/aidata/strategies.txt"] = lacking;
  EXPECT_EQ(installation::Model(old, 7).outcome, Outcome::Completed);
  old["Scenarios/C/scen0001/default/aidata/strategies.txt"] = lacking;
  old["Scenarios/C/scen0000/default/aidata/strategies.txt"] = lacking;
  const installation::Result refused = installation::Model(old, 7);
  EXPECT_EQ(refused.outcome, Outcome::ScenarioMissingStrategies);
  EXPECT_EQ(refused.subject, "Scenarios/C/scen0000");
}

TEST(Model, AFlatLayoutNeedsNoStrategies) {
  Files old = Small();
  const installation::Result result = installation::Model(old, 7);
  EXPECT_EQ(result.outcome, Outcome::Completed);
  old[installation::StrategiesPath] = "nothing";
  EXPECT_EQ(installation::Model(old, 7).files.at(installation::StrategiesPath), "nothing");
}

// ---------------------------------------------------------------------------------------------
// The fixtures.

std::vector<std::pair<const char*, Files>> Fixtures() {
  return {{"original", installation::OriginalRelease()},
          {"edition", installation::CommunityEdition()},
          {"2004", installation::Community2004()}};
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
    EXPECT_NE(second.files, first.files) << name;
    const installation::Result third = installation::Model(second.files, 4242);
    ASSERT_EQ(third.outcome, Outcome::Completed) << name;
    EXPECT_EQ(installation::Regressions(before, installation::Check(third.files)),
              std::vector<std::string>{})
        << name;
    // Nothing accumulates: personalities.txt holds the last two runs' sets, each table the
    // descriptions of the last three.
    const auto set_of = [](const installation::Result& run) {
      return installation::GeneratedNamed(run.files.at(Civ));
    };
    const auto joined = [](std::set<std::string, std::less<>> a,
                           const std::set<std::string, std::less<>>& b) {
      a.insert(b.begin(), b.end());
      return a;
    };
    EXPECT_EQ(installation::GeneratedRecords(third.files.at(Pers)),
              joined(set_of(third), set_of(second)))
        << name;
    for (const std::string& table : third.written) {
      if (!table.ends_with("gl_str.txt"))
        continue;
      EXPECT_EQ(installation::GeneratedDescriptions(third.files.at(table)),
                joined(joined(set_of(third), set_of(second)), set_of(first)))
          << name << " " << table;
    }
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
    EXPECT_EQ(result.files.size(), old.size() + 1 + result.written.size()) << "the lock and copies";
  }
}

} // namespace
