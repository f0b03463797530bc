#include "personality/StrategyRecord.h"

#include <string_view>

namespace {

enum Exploration { Minimal, Medium, Wide };
enum Expansion { Average, Maximum };
enum Discovery { Military, Diplomatic, Economic, Scientist, Ecotopian };
enum Level { Low, Middle, High }; // Conquest: Passive, Neutral, Agressive; the others alike
constexpr int Chaotic = 2;
constexpr int Evil = 2;

// By Discovery, in the table's order of values.
constexpr const char* DefaultStrategies[] = {
    "STRATEGY_MILITARIST_DEFAULT", "STRATEGY_DIPLOMATIC_DEFAULT", "STRATEGY_ECONOMIC_DEFAULT",
    "STRATEGY_SCIENTIST_DEFAULT", "STRATEGY_ECOTOPIAN_DEFAULT"};
constexpr const char* IslandStrategies[] = {
    "STRATEGY_ISLAND_MILITARIST", "STRATEGY_ISLAND_DIPLOMATIC", "STRATEGY_ISLAND_ECONOMIC",
    "STRATEGY_ISLAND_SCIENTIST", "STRATEGY_ISLAND_ECOTOPIAN"};
constexpr const char* GenericIsland = "STRATEGY_ISLAND_NATION";

constexpr const char* Nukes[] = {"MinimumNukesStrategy", "LowNukesStrategy", "AverageNukesStrategy",
                                 "MaximumNukesStrategy"};
constexpr const char* Defences[] = {"DefenceNoneStrategy", "DefenceVeryLowStrategy",
                                    "DefenceLowStrategy",  "DefenceMediumStrategy",
                                    "DefenceHighStrategy", "DefenceVeryHighStrategy"};
constexpr const char* DefenceLevels[] = {"NONE", "VERY_LOW", "LOW", "MEDIUM", "HIGH", "VERY_HIGH"};

std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width)
    padded.append(width - padded.size(), ' ');
  return padded;
}

// "  FullAttackStrategy       {  Strategy STRATEGY_ATTACK            Priority 250  }"
std::string Line(std::string_view block, std::string_view strategy, int priority) {
  return "  " + Padded(block, 25) + "{  Strategy " + Padded(strategy, 27) + "Priority " +
         Padded(std::to_string(priority), 5) + "}\r\n";
}

// Every choice the traits make, so that the record and the list of what it needs agree.
struct Choices {
  const char* default_strategy;
  const char* start;
  bool launches_nukes;
  const char* nukes[4];
  const char* settle;
  const char* explore;
  const char* island;
  std::string defences[6];
};

Choices ChoicesOf(const std::int32_t (&choice)[TPatternName::TraitCount], const char* island) {
  Choices c{};
  const int discovery = choice[TPerson::Discovery];
  c.default_strategy = DefaultStrategies[discovery];
  c.start = choice[TPerson::Expansion] == Maximum || choice[TPerson::Exploration] == Wide
                ? "STRATEGY_AGRESSIVE_START"
                : "STRATEGY_CAREFUL_START";
  c.launches_nukes = (discovery == Military || discovery == Scientist) &&
                     choice[TPerson::Trustworthiness] == Chaotic &&
                     choice[TPerson::Alignment] == Evil;
  const bool aggressive = choice[TPerson::Conquest] == High;
  const char* minimal = "STRATEGY_MINIMAL_NUKES";
  const char* average = "STRATEGY_AVERAGE_NUKES";
  const char* maximal = "STRATEGY_MAXIMUM_NUKES";
  if (aggressive) {
    c.nukes[0] = minimal, c.nukes[1] = average, c.nukes[2] = maximal, c.nukes[3] = maximal;
  } else {
    c.nukes[0] = minimal, c.nukes[1] = minimal, c.nukes[2] = average, c.nukes[3] = maximal;
  }
  c.settle =
      choice[TPerson::Expansion] == Maximum ? "STRATEGY_SETTLE_LARGE" : "STRATEGY_SETTLE_COMPACT";
  static constexpr const char* explore[] = {"STRATEGY_EXPLORE_NEAR", "STRATEGY_EXPLORE_FAR",
                                            "STRATEGY_EXPLORE_WIDE"};
  c.explore = explore[choice[TPerson::Exploration]];
  c.island = island;
  // The cautious ladder starts one step lower and stops short of the highest defence.
  const bool lower = aggressive || choice[TPerson::Exploration] == Minimal;
  for (int i = 0; i < 6; ++i)
    c.defences[i] = std::string("STRATEGY_DEFENSE_") + DefenceLevels[lower && i > 0 ? i - 1 : i];
  return c;
}

const char* IslandFor(int discovery, const StrategyNames& defined) {
  return defined.contains(IslandStrategies[discovery]) ? IslandStrategies[discovery]
                                                       : GenericIsland;
}

std::vector<std::string> Named(const Choices& c) {
  std::vector<std::string> names = {c.default_strategy,
                                    "STRATEGY_ATTACK",
                                    "STRATEGY_DEFEND",
                                    "STRATEGY_SEIGE",
                                    c.start,
                                    c.settle,
                                    c.explore,
                                    c.island,
                                    "STRATEGY_DEFENSE_NONE",
                                    "STRATEGY_DEFENSE_VERY_LOW",
                                    "STRATEGY_TOO_MANY_CITIES",
                                    "STRATEGY_NO_REVOLUTON"};
  if (c.launches_nukes)
    names.push_back("STRATEGY_LAUNCH_NUKES");
  for (const char* nuke : c.nukes)
    names.push_back(nuke);
  for (const std::string& defence : c.defences)
    names.push_back(defence);
  return names;
}

// What some record names besides its island strategy, over every combination of the traits
// that matter: the same for every installation, so gathered once in a process.
const StrategyNames& NamedBesidesTheIsland() {
  static const StrategyNames named = [] {
    StrategyNames names;
    std::int32_t choice[TPatternName::TraitCount] = {};
    for (choice[0] = 0; choice[0] < ValueCount[0]; ++choice[0])
      for (choice[1] = 0; choice[1] < ValueCount[1]; ++choice[1])
        for (choice[2] = 0; choice[2] < ValueCount[2]; ++choice[2])
          for (choice[3] = 0; choice[3] < ValueCount[3]; ++choice[3])
            for (choice[4] = 0; choice[4] < ValueCount[4]; ++choice[4])
              for (choice[5] = 0; choice[5] < ValueCount[5]; ++choice[5])
                for (const std::string& name : Named(ChoicesOf(choice, "")))
                  if (!name.empty()) // the island, which Discovery and the installation decide
                    names.insert(name);
    return names;
  }();
  return named;
}

} // namespace

std::string GetStrategyPersonalityText(const TPerson& person, const StrategyNames& defined) {
  const Choices c = ChoicesOf(person.Choice, IslandFor(person.Choice[TPerson::Discovery], defined));
  std::string text = "\r\n\r\nPERSONALITY_" + person.GetName() + " {\r\n";
  text += std::string("  DefaultStrategy ") + c.default_strategy + "\r\n\r\n";
  text += Line("FullAttackStrategy", "STRATEGY_ATTACK", 250);
  text += Line("BuildupStrengthStrategy", "STRATEGY_DEFEND", 75);
  text += Line("SeigeCitiesStrategy", "STRATEGY_SEIGE", 200);
  text += "\r\n  LastStartTurn 75\r\n";
  text += Line("StartStrategy", c.start, 200);
  text += "\r\n";
  if (c.launches_nukes)
    text += Line("NuclearStrikeStrategy", "STRATEGY_LAUNCH_NUKES", 150);
  for (int i = 0; i < 4; ++i)
    text += Line(Nukes[i], c.nukes[i], 100);
  text += "\r\n";
  text += Line("ExpansionStrategy", c.settle, 1100);
  text += Line("ExplorationStrategy", c.explore, 1000);
  text += "\r\n  MaxIslandSize 100\r\n";
  text += Line("IslandNationStrategy", c.island, 150);
  text += "\r\n";
  text += Line("StartLowDefenceStrategy", "STRATEGY_DEFENSE_NONE", 800);
  text += Line("StartHighDefenceStrategy", "STRATEGY_DEFENSE_VERY_LOW", 800);
  text += "\r\n";
  for (int i = 0; i < 6; ++i)
    text += Line(Defences[i], c.defences[i], 800);
  text += "\r\n  CitiesOverLimit 1\r\n";
  text += Line("OverCityLimitStrategy", "STRATEGY_TOO_MANY_CITIES", 2000);
  text += Line("NoRevolutionStrategy", "STRATEGY_NO_REVOLUTON", 2000);
  text += "\r\n";
  // The traits, greetings, threat and description exactly as in the original block.
  const std::string block = person.GetPersonalityText();
  text += block.substr(block.find("{\r\n") + 3);
  return text;
}

std::vector<std::string> MissingStrategies(const StrategyNames& choosing,
                                           const StrategyNames& defined) {
  StrategyNames missing;
  for (const std::string& name : NamedBesidesTheIsland()) {
    if (!defined.contains(name))
      missing.insert(name);
  }
  for (int discovery = 0; discovery < ValueCount[TPerson::Discovery]; ++discovery) {
    if (const char* island = IslandFor(discovery, choosing); !defined.contains(island))
      missing.insert(island);
  }
  return {missing.begin(), missing.end()};
}
