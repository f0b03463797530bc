// The names a run gives, and the personality record of the community edition's layout.

#include "personality/StrategyRecord.h"
#include "Names.h"

#include "personality/PersonalityName.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <string>
#include <vector>

namespace {

// The choices are read by index without a check, so the vector needs at least TraitCount entries,
// in the order Exploration, Expansion, Discovery, Conquest, Trust, Alignment. All zeros give
// MINIMALAVERAGEMILITARYPASSIVELAWFULGOOD. The default threat of 0.5 is exact in binary.
TPerson WithChoices(const std::vector<int>& choices, float threat = 0.5f) {
  TPerson person;
  for (int trait = 0; trait < TPatternName::TraitCount; ++trait)
    person.Choice[trait] = choices[trait];
  person.ThreatFollowThrough = threat;
  return person;
}

// The elements of c serve as the loop counters themselves, so each push_back copies one complete
// combination and the last trait changes fastest. The limits multiply to 3 * 2 * 5 * 3 * 3 * 3 =
// 810. A trait that gains a value needs its limit raised here, and the count in the name test with
// it.
std::vector<std::vector<int>> EveryChoice() {
  std::vector<std::vector<int>> all;
  std::vector<int> c(TPatternName::TraitCount, 0);
  for (c[0] = 0; c[0] < 3; ++c[0])
    for (c[1] = 0; c[1] < 2; ++c[1])
      for (c[2] = 0; c[2] < 5; ++c[2])
        for (c[3] = 0; c[3] < 3; ++c[3])
          for (c[4] = 0; c[4] < 3; ++c[4])
            for (c[5] = 0; c[5] < 3; ++c[5])
              all.push_back(c);
  return all;
}

// What the edition's strategies.txt defines, as far as records may name it.
StrategyNames EveryStrategy() {
  // Tests erase names from their own copy of this set, so it is built afresh for each caller.
  StrategyNames every(installation::StrategiesAlwaysNamed().begin(),
                      installation::StrategiesAlwaysNamed().end());
  every.insert(installation::IslandStrategies().begin(), installation::IslandStrategies().end());
  every.insert(installation::GenericIslandStrategy);
  return every;
}

TEST(PersonalityName, KnowsEveryNameARunGivesAndNoOther) {
  std::set<std::string> names;
  for (const std::vector<int>& choice : EveryChoice()) {
    const std::string name = WithChoices(choice).GetName();
    EXPECT_TRUE(IsPersonalityName(name)) << name;
    EXPECT_LE(name.size(), LongestPersonalityName);
    names.insert(name);
  }
  // A set drops duplicates, so 810 also proves that no two combinations share a name.
  EXPECT_EQ(names.size(), 810u);
  // Near misses, each wrong in one way: a name cut before its last trait, one letter too many,
  // mixed case, the first two traits swapped, the description key's suffix, and AGGRESSIVE with
  // two Gs where the names a run gives have AGRESSIVE with one.
  for (const char* other :
       {"", "KAHN", "GHANDI", "MINIMALAVERAGEMILITARYPASSIVELAWFUL",
        "MINIMALAVERAGEMILITARYPASSIVELAWFULGOODX", "MinimalAverageMilitaryPassiveLawfulGood",
        "AVERAGEMINIMALMILITARYPASSIVELAWFULGOOD",
        "MINIMALAVERAGEMILITARYPASSIVELAWFULGOOD_DESCRIPTION",
        "MINIMALAVERAGEMILITARYAGGRESSIVELAWFULGOOD"})
    EXPECT_FALSE(IsPersonalityName(other)) << other;
}

TEST(StrategyRecord, IsTheOriginalBlockWithTheEditionsStrategyBlocks) {
  // The barbarians' traits: every rule that can fire does.
  const TPerson person = WithChoices({2, 1, 0, 2, 2, 2}, 0.5f);
  // Compared byte for byte, so the CRLF line ends, the padding before each brace and spellings
  // such as SEIGE and REVOLUTON all count. The record opens with two line breaks and ends at the
  // brace without one. Conquest 2 shows in the steps: LowNukesStrategy takes the average nukes and
  // DefenceHighStrategy the medium defence, one level away from the block's own name.
  const std::string expected =
      "\r\n\r\n"
      "PERSONALITY_WIDEMAXIMUMMILITARYAGRESSIVECHAOTICEVIL {\r\n"
      "  DefaultStrategy STRATEGY_MILITARIST_DEFAULT\r\n"
      "\r\n"
      "  FullAttackStrategy       {  Strategy STRATEGY_ATTACK            Priority 250  }\r\n"
      "  BuildupStrengthStrategy  {  Strategy STRATEGY_DEFEND            Priority 75   }\r\n"
      "  SeigeCitiesStrategy      {  Strategy STRATEGY_SEIGE             Priority 200  }\r\n"
      "\r\n"
      "  LastStartTurn 75\r\n"
      "  StartStrategy            {  Strategy STRATEGY_AGRESSIVE_START   Priority 200  }\r\n"
      "\r\n"
      "  NuclearStrikeStrategy    {  Strategy STRATEGY_LAUNCH_NUKES      Priority 150  }\r\n"
      "  MinimumNukesStrategy     {  Strategy STRATEGY_MINIMAL_NUKES     Priority 100  }\r\n"
      "  LowNukesStrategy         {  Strategy STRATEGY_AVERAGE_NUKES     Priority 100  }\r\n"
      "  AverageNukesStrategy     {  Strategy STRATEGY_MAXIMUM_NUKES     Priority 100  }\r\n"
      "  MaximumNukesStrategy     {  Strategy STRATEGY_MAXIMUM_NUKES     Priority 100  }\r\n"
      "\r\n"
      "  ExpansionStrategy        {  Strategy STRATEGY_SETTLE_LARGE      Priority 1100 }\r\n"
      "  ExplorationStrategy      {  Strategy STRATEGY_EXPLORE_WIDE      Priority 1000 }\r\n"
      "\r\n"
      "  MaxIslandSize 100\r\n"
      "  IslandNationStrategy     {  Strategy STRATEGY_ISLAND_MILITARIST Priority 150  }\r\n"
      "\r\n"
      "  StartLowDefenceStrategy  {  Strategy STRATEGY_DEFENSE_NONE      Priority 800  }\r\n"
      "  StartHighDefenceStrategy {  Strategy STRATEGY_DEFENSE_VERY_LOW  Priority 800  }\r\n"
      "\r\n"
      "  DefenceNoneStrategy      {  Strategy STRATEGY_DEFENSE_NONE      Priority 800  }\r\n"
      "  DefenceVeryLowStrategy   {  Strategy STRATEGY_DEFENSE_NONE      Priority 800  }\r\n"
      "  DefenceLowStrategy       {  Strategy STRATEGY_DEFENSE_VERY_LOW  Priority 800  }\r\n"
      "  DefenceMediumStrategy    {  Strategy STRATEGY_DEFENSE_LOW       Priority 800  }\r\n"
      "  DefenceHighStrategy      {  Strategy STRATEGY_DEFENSE_MEDIUM    Priority 800  }\r\n"
      "  DefenceVeryHighStrategy  {  Strategy STRATEGY_DEFENSE_HIGH      Priority 800  }\r\n"
      "\r\n"
      "  CitiesOverLimit 1\r\n"
      "  OverCityLimitStrategy    {  Strategy STRATEGY_TOO_MANY_CITIES   Priority 2000 }\r\n"
      "  NoRevolutionStrategy     {  Strategy STRATEGY_NO_REVOLUTON      Priority 2000 }\r\n"
      "\r\n"
      "  Exploration: Wide\r\n"
      "  Expansion: Maximum\r\n"
      "  Discovery: Military\r\n"
      "  Conquest: Agressive\r\n"
      "  Trustworthiness: Chaotic\r\n"
      "  Alignment: Evil\r\n"
      "\r\n"
      "  StrongGreeting DIP_GREETING_FIRST_FOREIGN_0\r\n"
      "  WeakGreeting DIP_GREETING_FIRST_FOREIGN_2\r\n"
      "\r\n"
      "  ThreatFollowThrough 0.5\r\n"
      "  Description PERSONALITY_WIDEMAXIMUMMILITARYAGRESSIVECHAOTICEVIL_DESCRIPTION\r\n"
      "}";
  EXPECT_EQ(GetStrategyPersonalityText(person, EveryStrategy()), expected);
}

// One line of a record, or "" when it has none with that block.
std::string LineOf(const std::string& record, const std::string& block) {
  // The two spaces in front and the one behind make the whole block name match: a search for
  // LowNukesStrategy cannot stop inside a longer name that merely ends or starts that way.
  const std::size_t at = record.find("  " + block + " ");
  if (at == std::string::npos)
    return "";
  // The line keeps its two leading spaces, which StrategyIn counts on, and loses its CRLF. Were no
  // CRLF to follow, substr would clamp the huge length and return the rest of the record.
  return record.substr(at, record.find("\r\n", at) - at);
}

std::string StrategyIn(const std::string& record, const std::string& block) {
  const std::string line = LineOf(record, block);
  // This block has no braces: the strategy follows the name directly. The offset skips two spaces,
  // the name and one space, 2 + 15 + 1 = 18. For a missing block the line is empty, and min keeps
  // substr from throwing, so the result is "".
  if (block == "DefaultStrategy")
    return line.substr(std::min(line.size(), block.size() + 3));
  // The block's own name also ends in Strategy, but padding and a brace follow it, so the search
  // lands on the word inside the braces. Adding 9 skips "Strategy " and the name runs to the next
  // space: "{  Strategy STRATEGY_MINIMAL_NUKES     Priority 100  }" gives STRATEGY_MINIMAL_NUKES.
  const std::size_t at = line.find("Strategy STRATEGY_");
  return at == std::string::npos ? "" : line.substr(at + 9, line.find(' ', at + 9) - at - 9);
}

TEST(StrategyRecord, FollowsTheTraitsAsTheGameChose) {
  struct Case {
    std::vector<int> choice; // Exploration, Expansion, Discovery, Conquest, Trust, Alignment
    const char* block;
    const char* strategy; // "" when the record has no such block
  };
  // Neighbouring rows mostly differ in one trait, to show which one decides. The nuclear strike
  // appears for Trust 2 and Alignment 2 with Discovery 3 or 0, and goes when Trust or Alignment
  // drops to 1 or Discovery is 1. The defence blocks keep their own level at Exploration 1 and
  // Conquest 0, but fall one level at Exploration 0 or at Conquest 2.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, "DefaultStrategy", "STRATEGY_MILITARIST_DEFAULT"},
      {{0, 0, 1, 0, 0, 0}, "DefaultStrategy", "STRATEGY_DIPLOMATIC_DEFAULT"},
      {{0, 0, 2, 0, 0, 0}, "DefaultStrategy", "STRATEGY_ECONOMIC_DEFAULT"},
      {{0, 0, 3, 0, 0, 0}, "DefaultStrategy", "STRATEGY_SCIENTIST_DEFAULT"},
      {{0, 0, 4, 0, 0, 0}, "DefaultStrategy", "STRATEGY_ECOTOPIAN_DEFAULT"},
      {{0, 0, 3, 0, 0, 0}, "StartStrategy", "STRATEGY_CAREFUL_START"},
      {{2, 0, 3, 0, 0, 0}, "StartStrategy", "STRATEGY_AGRESSIVE_START"},
      {{0, 1, 3, 0, 0, 0}, "StartStrategy", "STRATEGY_AGRESSIVE_START"},
      {{0, 0, 3, 0, 2, 2}, "NuclearStrikeStrategy", "STRATEGY_LAUNCH_NUKES"},
      {{0, 0, 0, 0, 2, 2}, "NuclearStrikeStrategy", "STRATEGY_LAUNCH_NUKES"},
      {{0, 0, 1, 0, 2, 2}, "NuclearStrikeStrategy", ""},
      {{0, 0, 3, 0, 1, 2}, "NuclearStrikeStrategy", ""},
      {{0, 0, 3, 0, 2, 1}, "NuclearStrikeStrategy", ""},
      {{0, 0, 3, 1, 0, 0}, "LowNukesStrategy", "STRATEGY_MINIMAL_NUKES"},
      {{0, 0, 3, 2, 0, 0}, "LowNukesStrategy", "STRATEGY_AVERAGE_NUKES"},
      {{0, 0, 3, 2, 0, 0}, "AverageNukesStrategy", "STRATEGY_MAXIMUM_NUKES"},
      {{0, 0, 3, 0, 0, 0}, "AverageNukesStrategy", "STRATEGY_AVERAGE_NUKES"},
      {{0, 0, 3, 0, 0, 0}, "ExpansionStrategy", "STRATEGY_SETTLE_COMPACT"},
      {{0, 1, 3, 0, 0, 0}, "ExpansionStrategy", "STRATEGY_SETTLE_LARGE"},
      {{0, 0, 3, 0, 0, 0}, "ExplorationStrategy", "STRATEGY_EXPLORE_NEAR"},
      {{1, 0, 3, 0, 0, 0}, "ExplorationStrategy", "STRATEGY_EXPLORE_FAR"},
      {{1, 0, 4, 0, 0, 0}, "IslandNationStrategy", "STRATEGY_ISLAND_ECOTOPIAN"},
      {{1, 0, 2, 0, 0, 0}, "IslandNationStrategy", "STRATEGY_ISLAND_ECONOMIC"},
      {{1, 0, 3, 0, 0, 0}, "DefenceVeryLowStrategy", "STRATEGY_DEFENSE_VERY_LOW"},
      {{1, 0, 3, 0, 0, 0}, "DefenceVeryHighStrategy", "STRATEGY_DEFENSE_VERY_HIGH"},
      {{0, 0, 3, 0, 0, 0}, "DefenceVeryLowStrategy", "STRATEGY_DEFENSE_NONE"},
      {{1, 0, 3, 2, 0, 0}, "DefenceVeryHighStrategy", "STRATEGY_DEFENSE_HIGH"},
  };
  for (const Case& test : cases) {
    const std::string record =
        GetStrategyPersonalityText(WithChoices(test.choice), EveryStrategy());
    // Names the combination and the block in a failure, since all rows share one expectation.
    SCOPED_TRACE(WithChoices(test.choice).GetName() + " " + test.block);
    EXPECT_EQ(StrategyIn(record, test.block), test.strategy);
  }
}

TEST(StrategyRecord, TakesTheGenericIslandStrategyWhereTheOwnIsNotDefined) {
  StrategyNames older = EveryStrategy();
  older.erase("STRATEGY_ISLAND_DIPLOMATIC");
  const std::string record = GetStrategyPersonalityText(WithChoices({1, 0, 1, 0, 0, 0}), older);
  EXPECT_EQ(StrategyIn(record, "IslandNationStrategy"), "STRATEGY_ISLAND_NATION");
  // The same reduced set still defines the militarist island strategy, so Discovery 0 keeps its
  // own: the fallback is decided per strategy, not for the whole installation.
  EXPECT_EQ(StrategyIn(GetStrategyPersonalityText(WithChoices({1, 0, 0, 0, 0, 0}), older),
                       "IslandNationStrategy"),
            "STRATEGY_ISLAND_MILITARIST");
}

TEST(StrategyRecord, NamesWhatAnInstallationLacksWhateverTheDraw) {
  const StrategyNames every = EveryStrategy();
  EXPECT_TRUE(MissingStrategies(every, every).empty());

  StrategyNames without = every;
  for (const char* island :
       {"STRATEGY_ISLAND_MILITARIST", "STRATEGY_ISLAND_DIPLOMATIC", "STRATEGY_ISLAND_ECONOMIC",
        "STRATEGY_ISLAND_SCIENTIST", "STRATEGY_ISLAND_ECOTOPIAN"})
    without.erase(island);
  EXPECT_TRUE(MissingStrategies(without, without).empty()) << "the generic one serves for all";
  without.erase("STRATEGY_ISLAND_NATION");
  // All five island strategies now fall back to the same absent name, yet it is reported once, and
  // the five themselves are not reported.
  EXPECT_EQ(MissingStrategies(without, without),
            std::vector<std::string>{"STRATEGY_ISLAND_NATION"});

  // Only some draws name these, but any draw may.
  for (const char* rare : {"STRATEGY_LAUNCH_NUKES", "STRATEGY_DEFENSE_VERY_HIGH",
                           "STRATEGY_ECOTOPIAN_DEFAULT", "STRATEGY_CAREFUL_START"}) {
    // A fresh copy for each name, so that the expected list holds just the one erased in this
    // round.
    StrategyNames lacking = every;
    lacking.erase(rare);
    EXPECT_EQ(MissingStrategies(lacking, lacking), std::vector<std::string>{rare});
  }

  // A scenario's own file is judged by what records written against the main one name.
  StrategyNames scenario = every;
  scenario.erase("STRATEGY_ISLAND_SCIENTIST");
  // The first set decides which names records use, the second is searched for them. The main file
  // defines the scientist's island strategy, so records name it, and the generic one still present
  // in the scenario cannot stand in for it. With the scenario's set in both places nothing would
  // be missing.
  EXPECT_EQ(MissingStrategies(every, scenario),
            std::vector<std::string>{"STRATEGY_ISLAND_SCIENTIST"});
}

} // namespace
