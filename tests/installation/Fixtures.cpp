#include "Fixtures.h"

#include "Names.h"
#include "Storage.h"
#include "Syntax.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace installation {
namespace {

// Each line followed by eol.
std::string Text(const char* eol, std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += eol;
  }
  return text;
}

const char* const CrLf = "\r\n";
const char* const Lf = "\n";

// ---------------------------------------------------------------------------------------------
// The original release's layout.

// One civilisation of the original layout; male and female are the quoted values.
std::string OriginalCiv(const std::string& people, int number, const std::string& male,
                        const std::string& female, int style) {
  return Text(CrLf, {people + "\t#" + std::to_string(number) + "\t", "{\t",
                     "\tCIV_LEADER_NAME " + people + "_LEADERM_NAME\t",
                     "\tCIV_LEADER_NAME_FEMALE " + people + "_LEADERF_NAME",
                     "\tCIV_PERSONALITY_MALE \"" + male + "\"",
                     "\tCIV_PERSONALITY_FEMALE \"" + female + "\"",
                     "\tCIV_COUNTRY " + people + "_COUNTRY_NAME\t",
                     "\tCIV_CITY_STYLE " + std::to_string(style) + "\t",
                     "\tCIV_CITY_NAME " + people + "_CITY_1 CITY_IS_CAPITAL\t",
                     "\tCIV_CITY_NAME " + people + "_CITY_2\t", "}", ""});
}

std::string OriginalCivilisation() {
  std::string civ = Text(CrLf, {"\t##\tcivilisation.txt: the peoples of a small test world\t",
                                "5\t## how many civilisations follow\t",
                                "# CIV_CITY_STYLE: 0 river, 1 hill, 2 coast, 3 tent", ""});
  civ += Text(CrLf, {"BARBARIAN\t#1\t", "{\t", "\tCIV_LEADER_NAME BARBARIAN_LEADERM_NAME\t",
                     "\tCIV_LEADER_NAME_FEMALE BARBARIAN_LEADERF_NAME",
                     "\tCIV_PERSONALITY_MALE \"PERSONALITY_HORDE\"",
                     "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_HORDE\"",
                     "\tCIV_PERSONALITY_DESCRIPTION PERSONALITY_DESCRIPTION_BARBARIAN",
                     "\tCIV_COUNTRY BARBARIAN_COUNTRY_NAME\t", "\tCIV_CITY_STYLE 3\t",
                     "\tCIV_CITY_NAME BARBARIAN_CITY_1 CITY_IS_CAPITAL\t", "}", ""});
  civ += OriginalCiv("LOWLANDER", 2, "PERSONALITY_SCHOLAR", "PERSONALITY_MERCHANT", 0);
  civ += OriginalCiv("HIGHLANDER", 3, "PERSONALITY_WARLORD", "PERSONALITY_WARLORD", 1);
  civ += OriginalCiv("ISLANDER", 4, "PERSONALITY_MERCHANT", "PERSONALITY_PILGRIM", 2);
  civ += OriginalCiv("STEPPE", 5, "PERSONALITY_PILGRIM", "PERSONALITY_SCHOLAR", 3);
  return civ;
}

// A flat record of the original layout.
std::string FlatRecord(const std::string& name, std::initializer_list<std::string> traits,
                       int strong, int weak, const std::string& threat) {
  std::string record = "PERSONALITY_" + name + " {\r\n";
  const char* const labels[] = {"Exploration", "Expansion",       "Discovery",
                                "Conquest",    "Trustworthiness", "Alignment"};
  int i = 0;
  for (const std::string& value : traits)
    record += std::string("  ") + labels[i++] + ": " + value + "\r\n";
  return record +
         Text(CrLf, {"", "  StrongGreeting DIP_GREETING_FIRST_FOREIGN_" + std::to_string(strong),
                     "  WeakGreeting DIP_GREETING_FIRST_FOREIGN_" + std::to_string(weak), "",
                     "  ThreatFollowThrough " + threat,
                     "  Description PERSONALITY_" + name + "_DESCRIPTION"}) +
         "}\r\n";
}

std::string OriginalPersonalities() {
  return "# 5\r\n"
         "// The first personality is the barbarians': it is never given to a leader of a\r\n"
         "// civilisation.\r\n" +
         FlatRecord("HORDE", {"Medium", "Maximum", "Military", "Agressive", "Chaotic", "Evil"}, 3,
                    4, "0.7") +
         "\r\n" +
         FlatRecord("SCHOLAR", {"Minimal", "Average", "Scientist", "Passive", "Lawful", "Good"}, 1,
                    2, "0.4") +
         "\r\n" +
         FlatRecord("MERCHANT", {"Wide", "Average", "Economic", "Neutral", "Neutral", "Neutral"}, 2,
                    0, "0.55") +
         "\r\n" +
         FlatRecord("WARLORD", {"Medium", "Maximum", "Military", "Agressive", "Neutral", "Evil"}, 4,
                    1, "0.85") +
         "\r\n" +
         FlatRecord("PILGRIM", {"Wide", "Average", "Ecotopian", "Passive", "Lawful", "Neutral"}, 0,
                    2, "0.6");
}

std::string OriginalEnglish() {
  return Text(CrLf,
              {"", "#### TEST WORLD STRINGS ####", "WORLD_TITLE\t\t\t\t\"A Small Test World\"",
               "BARBARIAN_LEADERM_NAME\t\t\t\"Raider Chief\"",
               "BARBARIAN_LEADERF_NAME\t\t\t\"Raider Queen\"",
               "LOWLANDER_LEADERM_NAME\t\t\t\"Aldo\"", "", "#### PERSONALITY STRINGS ####",
               "PERSONALITY_HORDE_DESCRIPTION\t\t\t\"Pillaging, Pitiless Murderer\"",
               "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Patient Seeker of Knowledge\"",
               "PERSONALITY_MERCHANT_DESCRIPTION\t\t\"Shrewd Trader\"",
               "PERSONALITY_WARLORD_DESCRIPTION\t\t\"Restless Conqueror\"",
               "PERSONALITY_PILGRIM_DESCRIPTION\t\t\"Wandering Believer\"", "",
               "#### CITY STRINGS ####", "LOWLANDER_CITY_1\t\t\t\"Fenmouth\"",
               "HIGHLANDER_CITY_1\t\t\t\"Crag\""});
}

// CP1252: \xFC is u umlaut, \xF6 o umlaut, \xE4 a umlaut, \xDF sharp s.
std::string OriginalGerman() {
  return Text(CrLf,
              {"", "#### TEST WORLD STRINGS ####", "WORLD_TITLE\t\t\t\t\"Eine kleine Testwelt\"",
               "BARBARIAN_LEADERM_NAME\t\t\t\"R\xE4uberh\xE4uptling\"",
               "BARBARIAN_LEADERF_NAME\t\t\t\"R\xE4uberk\xF6nigin\"", "",
               "#### PERSONALITY STRINGS ####",
               "PERSONALITY_HORDE_DESCRIPTION\t\t\t\t\"Pl\xFCndernder, gnadenloser M\xF6rder\"",
               "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\t\"Geduldiger Wissenssucher\"",
               "PERSONALITY_MERCHANT_DESCRIPTION\t\t\t\"Gerissener H\xE4ndler\"",
               "PERSONALITY_WARLORD_DESCRIPTION\t\t\t\"Rastloser Eroberer\"",
               "PERSONALITY_PILGRIM_DESCRIPTION\t\t\t\"Wandernder Gl\xE4ubiger\"",
               "PERSONALITY_SEAFARER_DESCRIPTION\t\t\t\"R\xE4uber der K\xFCsten\"",
               "PERSONALITY_PHARAOH_DESCRIPTION\t\t\t\"Gottk\xF6nig am gro\xDF\x65n Fluss\"", "",
               "#### CITY STRINGS ####", "LOWLANDER_CITY_1\t\t\t\"Fennm\xFCndung\""});
}

// A scenario with its own personalities: its records name its own description and one of the
// main game's, and its English table holds both.
void AddNileScenario(Files& files) {
  const std::string folder = "Scenarios/NILE/scen0000/";
  files[folder + "default/gamedata/civilisation.txt"] =
      Text(CrLf, {"\t##\tcivilisation.txt of the Nile scenario\t", "2", "", "BARBARIAN\t#1\t",
                  "{\t", "\tCIV_LEADER_NAME BARBARIAN_LEADERM_NAME\t",
                  "\tCIV_PERSONALITY_MALE \"PERSONALITY_SEAFARER\"",
                  "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_SEAFARER\"", "}", ""}) +
      OriginalCiv("RIVERFOLK", 2, "PERSONALITY_PHARAOH", "PERSONALITY_SCRIBE", 0);
  files[folder + "default/aidata/personalities.txt"] =
      "# 3\r\n" +
      FlatRecord("SEAFARER", {"Wide", "Average", "Military", "Agressive", "Chaotic", "Evil"}, 3, 3,
                 "0.6") +
      "\r\n" +
      FlatRecord("PHARAOH", {"Minimal", "Maximum", "Economic", "Neutral", "Lawful", "Neutral"}, 1,
                 1, "0.75") +
      "\r\nPERSONALITY_SCRIBE {\r\n  Exploration: Minimal\r\n  Expansion: Average\r\n"
      "  Discovery: Scientist\r\n  Conquest: Passive\r\n  Trustworthiness: Lawful\r\n"
      "  Alignment: Good\r\n\r\n  ThreatFollowThrough 0.3\r\n"
      "  Description PERSONALITY_SCHOLAR_DESCRIPTION\r\n}\r\n";
  files[folder + "english/gamedata/gl_str.txt"] =
      Text(CrLf, {"NILE_TITLE\t\t\t\"Kingdoms of the River\"",
                  "PERSONALITY_SEAFARER_DESCRIPTION\t\t\"Raider of the Coasts\"",
                  "PERSONALITY_PHARAOH_DESCRIPTION\t\t\"God-King of the Great River\"",
                  "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Keeper of the Scrolls\"",
                  "RIVERFOLK_CITY_1\t\t\t\"Reedford\""});
}

// A scenario with a civilisation.txt and string tables of its own that plays with the main
// personalities. Its English table names a villain "Murderer" before the barbarians' line.
void AddMarchesScenario(Files& files) {
  const std::string folder = "Scenarios/MARCHES/scen0000/";
  files[folder + "default/gamedata/civilisation.txt"] =
      Text(CrLf, {"\t##\tcivilisation.txt of the Marches scenario\t", "3", "", "BARBARIAN\t#1\t",
                  "{\t", "\tCIV_PERSONALITY_MALE \"PERSONALITY_HORDE\"",
                  "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_HORDE\"", "}", ""}) +
      OriginalCiv("MARCHER", 2, "PERSONALITY_WARLORD", "PERSONALITY_SCHOLAR", 1) +
      OriginalCiv("VALLEY", 3, "PERSONALITY_MERCHANT", "PERSONALITY_PILGRIM", 0);
  files[folder + "english/gamedata/gl_str.txt"] = Text(
      CrLf, {"MARCHES_TITLE\t\t\t\"War in the Marches\"", "MARCHES_VILLAIN\t\t\t\"The Murderer\"",
             "PERSONALITY_HORDE_DESCRIPTION\t\t\"Raiders of the Border\"",
             "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Patient Seeker of Knowledge\"",
             "PERSONALITY_MERCHANT_DESCRIPTION\t\t\"Shrewd Trader\"",
             "PERSONALITY_WARLORD_DESCRIPTION\t\t\"Restless Conqueror\"",
             "PERSONALITY_PILGRIM_DESCRIPTION\t\t\"Wandering Believer\"",
             "MARCHER_CITY_1\t\t\t\"Borderhold\""});
  files[folder + "german/gamedata/gl_str.txt"] =
      Text(CrLf, {"MARCHES_TITLE\t\t\t\"Krieg in der Mark\"",
                  "PERSONALITY_HORDE_DESCRIPTION\t\t\"Pl\xFCnderer der Grenze\"",
                  "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Geduldiger Wissenssucher\"",
                  "PERSONALITY_MERCHANT_DESCRIPTION\t\t\"Gerissener H\xE4ndler\"",
                  "PERSONALITY_WARLORD_DESCRIPTION\t\t\"Rastloser Eroberer\"",
                  "PERSONALITY_PILGRIM_DESCRIPTION\t\t\"Wandernder Gl\xE4ubiger\"",
                  "MARCHER_CITY_1\t\t\t\"Grenzburg\""});
}

// ---------------------------------------------------------------------------------------------
// The community edition's layout.

std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// "  Block {  Strategy NAME  Priority N  }", in the edition's columns.
std::string Strategy(const std::string& block, const std::string& strategy, int priority) {
  return "  " + Padded(block, 25) + "{  Strategy " + Padded(strategy, 27) + "Priority " +
         Padded(std::to_string(priority), 5) + "}";
}

// The strategy blocks of one of the edition's own records, chosen by hand for its traits.
struct Strategies {
  std::string default_strategy, start;
  bool nukes_first;
  const char* nukes[4];
  std::string settle, explore, island;
  const char* defence[6];
  int cities_over_limit;
};

std::string NestedRecord(const std::string& name, const Strategies& s,
                         std::initializer_list<std::string> traits, int strong, int weak,
                         const std::string& threat, const char* eol) {
  std::string record = "PERSONALITY_" + name + " {" + eol;
  record += Text(eol, {"  DefaultStrategy " + s.default_strategy, "",
                       Strategy("FullAttackStrategy", "STRATEGY_ATTACK", 250),
                       Strategy("BuildupStrengthStrategy", "STRATEGY_DEFEND", 75),
                       Strategy("SeigeCitiesStrategy", "STRATEGY_SEIGE", 200), "",
                       "  LastStartTurn 75", Strategy("StartStrategy", s.start, 200), ""});
  if (s.nukes_first)
    record += Strategy("NuclearStrikeStrategy", "STRATEGY_LAUNCH_NUKES", 150) + eol;
  const char* const nukes[] = {"MinimumNukesStrategy", "LowNukesStrategy", "AverageNukesStrategy",
                               "MaximumNukesStrategy"};
  for (int i = 0; i < 4; ++i)
    record += Strategy(nukes[i], s.nukes[i], 100) + eol;
  record += Text(eol, {"", Strategy("ExpansionStrategy", s.settle, 1100),
                       Strategy("ExplorationStrategy", s.explore, 1000), "", "  MaxIslandSize 100",
                       Strategy("IslandNationStrategy", s.island, 150), "",
                       Strategy("StartLowDefenceStrategy", "STRATEGY_DEFENSE_NONE", 800),
                       Strategy("StartHighDefenceStrategy", "STRATEGY_DEFENSE_VERY_LOW", 800), ""});
  const char* const defence[] = {"DefenceNoneStrategy", "DefenceVeryLowStrategy",
                                 "DefenceLowStrategy",  "DefenceMediumStrategy",
                                 "DefenceHighStrategy", "DefenceVeryHighStrategy"};
  for (int i = 0; i < 6; ++i)
    record += Strategy(defence[i], std::string("STRATEGY_DEFENSE_") + s.defence[i], 800) + eol;
  record += Text(eol, {"", "  CitiesOverLimit " + std::to_string(s.cities_over_limit),
                       Strategy("OverCityLimitStrategy", "STRATEGY_TOO_MANY_CITIES", 2000),
                       Strategy("NoRevolutionStrategy", "STRATEGY_NO_REVOLUTON", 2000), ""});
  const char* const labels[] = {"Exploration", "Expansion",       "Discovery",
                                "Conquest",    "Trustworthiness", "Alignment"};
  int i = 0;
  for (const std::string& value : traits)
    record += std::string("  ") + labels[i++] + ": " + value + eol;
  record += Text(eol, {"", "  StrongGreeting DIP_GREETING_FIRST_FOREIGN_" + std::to_string(strong),
                       "  WeakGreeting DIP_GREETING_FIRST_FOREIGN_" + std::to_string(weak), "",
                       "  ThreatFollowThrough " + threat,
                       "  Description PERSONALITY_" + name + "_DESCRIPTION"});
  return record + "}" + eol;
}

const char* const AggressiveDefence[] = {"NONE", "NONE", "VERY_LOW", "LOW", "MEDIUM", "HIGH"};
const char* const PlainDefence[] = {"NONE", "VERY_LOW", "LOW", "MEDIUM", "HIGH", "VERY_HIGH"};

Strategies WithDefence(Strategies s, const char* const (&defence)[6]) {
  for (int i = 0; i < 6; ++i)
    s.defence[i] = defence[i];
  return s;
}

// The edition's records (island: the per-Discovery strategy, or the generic one of 2004).
std::string NestedRecords(const char* eol, bool per_discovery_island) {
  auto island = [&](const char* discovery) {
    return per_discovery_island ? std::string("STRATEGY_ISLAND_") + discovery
                                : std::string("STRATEGY_ISLAND_NATION");
  };
  const Strategies horde = WithDefence({"STRATEGY_MILITARIST_DEFAULT",
                                        "STRATEGY_AGRESSIVE_START",
                                        true,
                                        {"STRATEGY_MINIMAL_NUKES", "STRATEGY_AVERAGE_NUKES",
                                         "STRATEGY_MAXIMUM_NUKES", "STRATEGY_MAXIMUM_NUKES"},
                                        "STRATEGY_SETTLE_LARGE",
                                        "STRATEGY_EXPLORE_FAR",
                                        island("MILITARIST"),
                                        {},
                                        10},
                                       AggressiveDefence);
  const Strategies scholar = WithDefence({"STRATEGY_SCIENTIST_DEFAULT",
                                          "STRATEGY_CAREFUL_START",
                                          false,
                                          {"STRATEGY_MINIMAL_NUKES", "STRATEGY_MINIMAL_NUKES",
                                           "STRATEGY_AVERAGE_NUKES", "STRATEGY_MAXIMUM_NUKES"},
                                          "STRATEGY_SETTLE_COMPACT",
                                          "STRATEGY_EXPLORE_NEAR",
                                          island("SCIENTIST"),
                                          {},
                                          2},
                                         AggressiveDefence);
  const Strategies merchant = WithDefence({"STRATEGY_ECONOMIC_DEFAULT",
                                           "STRATEGY_AGRESSIVE_START",
                                           false,
                                           {"STRATEGY_MINIMAL_NUKES", "STRATEGY_MINIMAL_NUKES",
                                            "STRATEGY_AVERAGE_NUKES", "STRATEGY_MAXIMUM_NUKES"},
                                           "STRATEGY_SETTLE_COMPACT",
                                           "STRATEGY_EXPLORE_WIDE",
                                           island("ECONOMIC"),
                                           {},
                                           3},
                                          PlainDefence);
  const Strategies warlord = WithDefence({"STRATEGY_MILITARIST_DEFAULT",
                                          "STRATEGY_AGRESSIVE_START",
                                          false,
                                          {"STRATEGY_MINIMAL_NUKES", "STRATEGY_AVERAGE_NUKES",
                                           "STRATEGY_MAXIMUM_NUKES", "STRATEGY_MAXIMUM_NUKES"},
                                          "STRATEGY_SETTLE_LARGE",
                                          "STRATEGY_EXPLORE_FAR",
                                          island("MILITARIST"),
                                          {},
                                          1},
                                         AggressiveDefence);
  const Strategies pilgrim = WithDefence({"STRATEGY_ECOTOPIAN_DEFAULT",
                                          "STRATEGY_AGRESSIVE_START",
                                          false,
                                          {"STRATEGY_MINIMAL_NUKES", "STRATEGY_MINIMAL_NUKES",
                                           "STRATEGY_AVERAGE_NUKES", "STRATEGY_MAXIMUM_NUKES"},
                                          "STRATEGY_SETTLE_COMPACT",
                                          "STRATEGY_EXPLORE_WIDE",
                                          island("ECOTOPIAN"),
                                          {},
                                          1},
                                         PlainDefence);
  return NestedRecord("HORDE", horde,
                      {"Medium", "Maximum", "Military", "Agressive", "Chaotic", "Evil"}, 3, 4,
                      "0.7", eol) +
         eol +
         NestedRecord("SCHOLAR", scholar,
                      {"Minimal", "Average", "Scientist", "Passive", "Lawful", "Good"}, 1, 2, "0.4",
                      eol) +
         eol + "// Traders: any strategy of strategies.txt fits in { Strategy ... }" + eol +
         NestedRecord("MERCHANT", merchant,
                      {"Wide", "Average", "Economic", "Neutral", "Neutral", "Neutral"}, 2, 0,
                      "0.55", eol) +
         eol +
         NestedRecord("WARLORD", warlord,
                      {"Medium", "Maximum", "Military", "Agressive", "Neutral", "Evil"}, 4, 1,
                      "0.85", eol) +
         eol +
         NestedRecord("PILGRIM", pilgrim,
                      {"Wide", "Average", "Ecotopian", "Passive", "Lawful", "Neutral"}, 0, 2, "0.6",
                      eol);
}

std::string EditionPersonalities() {
  return Text(Lf, {"# 5", "", "//",
                   "// The personalities of the test world. Each names the "
                   "strategies its traits call for;",
                   "// see strategies.txt.", "//", "",
                   "# The first personality is the barbarians' and no leader's."}) +
         NestedRecords(Lf, true);
}

// One strategy of strategies.txt with a small body.
std::string StrategyDefinition(const std::string& name, const char* eol) {
  return Text(eol, {name + " {", "\t// what the AI builds first",
                    "\tGoalElement { Goal GOAL_DEFEND Priority 500000 MaxEval 2 MaxExec 1 }",
                    "\tOffensiveUnitsPercent 0.30", "}", ""});
}

std::string StrategiesFile(const char* eol, bool per_discovery_island) {
  std::string text =
      Text(eol, {"//", "// The strategies of the test world.", "//", "", "# 32", ""});
  text += StrategyDefinition("STRATEGY_DEFAULT", eol);
  text += StrategyDefinition("STRATEGY_BARBARIAN", eol);
  for (const std::string& name : StrategiesAlwaysNamed())
    text += StrategyDefinition(name, eol);
  text += StrategyDefinition(GenericIslandStrategy, eol);
  if (per_discovery_island) {
    for (const std::string& island : IslandStrategies())
      text += StrategyDefinition(island, eol);
  }
  text += StrategyDefinition("STRATEGY_DEFENSE_PARANOIA", eol);
  return text;
}

std::string EditionCiv(const std::string& people, int number, const std::string& male,
                       const std::string& female) {
  return Text(Lf,
              {people + "\t#" + std::to_string(number), "{",
               "\tLeaderNameMale\t\t" + people + "_LEADERM_NAME",
               "\tLeaderNameFemale\t" + people + "_LEADERF_NAME", "\tPersonalityMale\t\t" + male,
               "\tPersonalityFemale\t" + female,
               "\tPersonalityDescription\tPERSONALITY_DESCRIPTION_" + people,
               "\tCountryName\t\t" + people + "_COUNTRY_NAME", "\tCityStyle\t\tCITY_STYLE_GENERIC",
               "\tCityName\t\t" + people + "_CITY_1", "}", ""});
}

std::string EditionCivilisation() {
  return Text(Lf, {"#-----------------------------------------------------------------", "#",
                   "# The civilisations of the test world, in the edition's format.", "#",
                   "# - PersonalityMale and PersonalityFemale name database records;",
                   "#   quoted names are still accepted.", "#",
                   "#-----------------------------------------------------------------", "",
                   "# 5\t## civilisations (no longer needed)", ""}) +
         EditionCiv("BARBARIAN", 1, "PERSONALITY_HORDE", "PERSONALITY_HORDE") +
         EditionCiv("LOWLANDER", 2, "PERSONALITY_SCHOLAR", "PERSONALITY_MERCHANT") +
         EditionCiv("HIGHLANDER", 3, "PERSONALITY_WARLORD", "PERSONALITY_SCHOLAR # a scholar too") +
         EditionCiv("ISLANDER", 4, "PERSONALITY_MERCHANT", "PERSONALITY_PILGRIM") +
         EditionCiv("STEPPE", 5, "PERSONALITY_PILGRIM", "PERSONALITY_SCHOLAR");
}

std::string EditionTable(bool german) {
  if (german)
    return Text(Lf, {"#### TEST WORLD STRINGS ####", "WORLD_TITLE\t\t\t\"Eine kleine Testwelt\"",
                     "PERSONALITY_HORDE_DESCRIPTION\t\t\t\"Pl\xFCndernder, gnadenloser M\xF6rder\"",
                     "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\t\"Geduldiger Wissenssucher\"",
                     "PERSONALITY_MERCHANT_DESCRIPTION\t\t\"Gerissener H\xE4ndler\"",
                     "PERSONALITY_WARLORD_DESCRIPTION\t\t\t\"Rastloser Eroberer\"",
                     "PERSONALITY_PILGRIM_DESCRIPTION\t\t\t\"Wandernder Gl\xE4ubiger\"",
                     "LOWLANDER_CITY_1\t\t\t\"Fennm\xFCndung\""});
  return Text(Lf, {"#### TEST WORLD STRINGS ####", "WORLD_TITLE\t\t\t\"A Small Test World\"",
                   "PERSONALITY_HORDE_DESCRIPTION\t\t\t\"Pillaging, Pitiless Murderer\"",
                   "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\t\"Patient Seeker of Knowledge\"",
                   "PERSONALITY_MERCHANT_DESCRIPTION\t\t\"Shrewd Trader\"",
                   "PERSONALITY_WARLORD_DESCRIPTION\t\t\t\"Restless Conqueror\"",
                   "PERSONALITY_PILGRIM_DESCRIPTION\t\t\t\"Wandering Believer\"",
                   "LOWLANDER_CITY_1\t\t\t\"Fenmouth\""});
}

} // namespace

Files OriginalRelease() {
  Files files;
  files[CivilisationPath] = OriginalCivilisation();
  files[PersonalitiesPath] = OriginalPersonalities();
  files[EnglishTablePath] = OriginalEnglish();
  files["ctp2_data/german/gamedata/gl_str.txt"] = OriginalGerman();
  files["ctp2_data/default/gamedata/DiffDB.txt"] =
      Text(CrLf, {"# difficulty levels", "DIFFICULTY_EASY {", "\tMaxCities 12", "}"});
  AddNileScenario(files);
  AddMarchesScenario(files);
  return files;
}

Files CommunityEdition() {
  Files files;
  files[CivilisationPath] = EditionCivilisation();
  files[PersonalitiesPath] = EditionPersonalities();
  files[StrategiesPath] = StrategiesFile(Lf, true);
  files[EnglishTablePath] = EditionTable(false);
  files["ctp2_data/german/gamedata/gl_str.txt"] = EditionTable(true);
  const std::string harbour = "Scenarios/HARBOUR/scen0000/";
  files[harbour + "default/aidata/strategies.txt"] = StrategiesFile(Lf, true);
  files[harbour + "english/gamedata/gl_str.txt"] =
      Text(Lf, {"HARBOUR_TITLE\t\t\"The Harbour Wars\"",
                "PERSONALITY_HORDE_DESCRIPTION\t\t\"Pirates of the Bay\"",
                "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Patient Seeker of Knowledge\"",
                "PERSONALITY_MERCHANT_DESCRIPTION\t\"Shrewd Trader\"",
                "PERSONALITY_WARLORD_DESCRIPTION\t\t\"Restless Conqueror\"",
                "PERSONALITY_PILGRIM_DESCRIPTION\t\t\"Wandering Believer\""});
  return files;
}

Files Community2004() {
  Files files;
  files[CivilisationPath] = OriginalCivilisation();
  files[PersonalitiesPath] =
      "# 5\r\n// The personalities of the test world, with the strategies of 2004.\r\n" +
      NestedRecords(CrLf, false);
  files[StrategiesPath] = StrategiesFile(CrLf, false);
  std::string english = OriginalEnglish();
  files[EnglishTablePath] = english;
  files["ctp2_data/italian/gamedata/gl_str.txt"] =
      Text(CrLf, {"WORLD_TITLE\t\t\t\"Un piccolo mondo di prova\"",
                  "PERSONALITY_HORDE_DESCRIPTION\t\t\t\"Predone spietato\"",
                  "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Paziente cercatore di sapere\"",
                  "PERSONALITY_MERCHANT_DESCRIPTION\t\t\"Mercante astuto\"",
                  "PERSONALITY_WARLORD_DESCRIPTION\t\t\"Conquistatore irrequieto\"",
                  "PERSONALITY_PILGRIM_DESCRIPTION\t\t\"Pellegrino errante\"",
                  "LOWLANDER_CITY_1\t\t\t\"Foce della palude\""});
  return files;
}

Files MainFilesOf(const Files& files) {
  Files main;
  for (const char* path : {CivilisationPath, PersonalitiesPath, EnglishTablePath}) {
    if (files.contains(path))
      main[path] = files.at(path);
  }
  return main;
}

namespace {
// Resolved before any test changes the working directory: under Wine the temporary folder lies
// on another drive, where a relative path to the source tree would name nothing.
const std::filesystem::path kSampleRoot = std::filesystem::absolute(QUILMARCH_SAMPLE_GAME);
} // namespace

Files SampleGame() {
  static const Files sample = ReadFrom(DiskStorage, kSampleRoot);
  return sample;
}

namespace {

// The civilisations added to an enlarged civilisation.txt: enough leaders for many
// personalities, few enough that a run stays quick.
constexpr int ExtraCivilisations = 32;

// text ending with a line end, so that what follows starts a line of its own.
void EndLine(std::string& text, const std::string& eol) {
  if (!text.empty() && text.back() != '\n')
    text += eol;
}

// Lines made by line(n) for n = 0, 1, ... until they hold at least bytes.
template <typename Line> std::string Lines(std::size_t bytes, const Line& line) {
  std::string lines;
  for (int n = 0; lines.size() < bytes; ++n)
    lines += line(n);
  return lines;
}

// The line (with its line end) of the last male leader entry, keyed male at a line start, and
// in female_line the first female entry after it; empty when there is none.
std::string LastEntryLine(const std::string& civ, std::string_view male, std::string_view female,
                          std::string& female_line) {
  std::string male_line;
  female_line.clear();
  for (const std::size_t start : syntax::LineStarts(civ)) {
    const std::size_t key = syntax::SkipBlanks(civ, start);
    const std::string_view name = syntax::NameAt(civ, key);
    const std::size_t after = key + name.size();
    if (after >= civ.size() || !syntax::IsBlank(civ[after]))
      continue;
    const std::size_t lf = civ.find('\n', start);
    const std::string line = civ.substr(start, lf == std::string::npos ? lf : lf + 1 - start);
    if (name == male) {
      male_line = line;
      female_line.clear();
    } else if (name == female && !male_line.empty() && female_line.empty()) {
      female_line = line;
    }
  }
  return male_line;
}

std::string EnlargedCivilisation(std::string civ, std::size_t bytes) {
  const std::string eol = syntax::LineEndOf(civ);
  std::string female;
  std::string male = LastEntryLine(civ, "CIV_PERSONALITY_MALE", "CIV_PERSONALITY_FEMALE", female);
  if (male.empty())
    male = LastEntryLine(civ, "PersonalityMale", "PersonalityFemale", female);
  EndLine(civ, eol);
  EndLine(male, eol);
  EndLine(female, eol);
  const std::size_t missing = civ.size() < bytes ? bytes - civ.size() : 0;
  for (int i = 0; i < ExtraCivilisations; ++i) {
    const std::string people = "FILLER" + std::to_string(i);
    civ += eol + people + "\t#" + std::to_string(i + 100) + eol + "{" + eol + male + female;
    civ += Lines(missing / ExtraCivilisations + 1, [&](int n) {
      return "\t# a line that only makes the file longer: " + people + ", line " +
             std::to_string(n) + eol;
    });
    civ += "}" + eol;
  }
  return civ;
}

std::string EnlargedPersonalities(std::string pers, std::size_t bytes) {
  const std::string eol = syntax::LineEndOf(pers);
  const std::size_t missing = pers.size() < bytes ? bytes - pers.size() : 0;
  const auto comments = [&](const char* where) {
    return Lines(missing / 2 + 1, [&](int n) {
      return std::string("// ") + where + ": a line that only makes the file longer, line " +
             std::to_string(n) + eol;
    });
  };
  std::string before = comments("before the records");
  EndLine(pers, eol);
  return before + pers + comments("after the records");
}

std::string EnlargedTable(std::string table, std::size_t bytes) {
  const std::string eol = syntax::LineEndOf(table);
  const std::size_t missing = table.size() < bytes ? bytes - table.size() : 0;
  const auto strings = [&](const char* where) {
    return Lines(missing / 2 + 1, [&](int n) {
      return std::string("FILLER_") + where + "_" + std::to_string(n) +
             "\t\t\"A string that nothing names, number " + std::to_string(n) + "\"" + eol;
    });
  };
  std::string before = strings("BEFORE");
  EndLine(table, eol);
  return before + table + strings("AFTER");
}

bool IsTable(const std::string& path) {
  return path.ends_with("/gamedata/gl_str.txt");
}

} // namespace

Files Enlarged(const Files& files, std::size_t bytes) {
  Files enlarged = files;
  for (auto& [path, content] : enlarged) {
    if (path == CivilisationPath)
      content = EnlargedCivilisation(content, bytes);
    else if (path == PersonalitiesPath)
      content = EnlargedPersonalities(content, bytes);
    else if (IsTable(path))
      content = EnlargedTable(content, bytes);
  }
  return enlarged;
}

} // namespace installation
