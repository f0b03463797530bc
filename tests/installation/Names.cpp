#include "Names.h"

#include "personality/TPatternName.h"

namespace installation {
namespace {

constexpr std::string_view RecordPrefix = "PERSONALITY_";
constexpr std::string_view DescriptionSuffix = "_DESCRIPTION";

std::string Upper(std::string_view word) {
  std::string upper(word);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

} // namespace

std::string NameOf(const int (&choice)[6]) {
  static const TPatternName names;
  std::string name;
  for (int trait = 0; trait < TPatternName::TraitCount; ++trait)
    name += Upper(names.ValueName[trait][choice[trait]]);
  return name;
}

const std::set<std::string, std::less<>>& GeneratedNames() {
  static const std::set<std::string, std::less<>> all = [] {
    std::set<std::string, std::less<>> names;
    int choice[6] = {};
    for (;;) {
      names.insert(NameOf(choice));
      int trait = TPatternName::TraitCount - 1;
      while (trait >= 0 && ++choice[trait] == ValueCount[trait])
        choice[trait--] = 0;
      if (trait < 0)
        return names;
    }
  }();
  return all;
}

bool IsGeneratedName(std::string_view name) {
  return GeneratedNames().contains(name);
}

bool IsGeneratedRecordName(std::string_view name) {
  return name.starts_with(RecordPrefix) && IsGeneratedName(name.substr(RecordPrefix.size()));
}

bool GeneratedDescriptionKeyAt(std::string_view text, std::size_t at) {
  if (at > text.size() || !text.substr(at).starts_with(RecordPrefix))
    return false;
  // Generated names are upper-case letters only, so the name runs to the first other byte.
  const std::size_t begin = at + RecordPrefix.size();
  std::size_t end = begin;
  while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z')
    ++end;
  return IsGeneratedName(text.substr(begin, end - begin)) &&
         text.substr(end).starts_with(DescriptionSuffix);
}

const std::vector<std::string>& StrategiesAlwaysNamed() {
  static const std::vector<std::string> names = {"STRATEGY_MILITARIST_DEFAULT",
                                                 "STRATEGY_DIPLOMATIC_DEFAULT",
                                                 "STRATEGY_ECONOMIC_DEFAULT",
                                                 "STRATEGY_SCIENTIST_DEFAULT",
                                                 "STRATEGY_ECOTOPIAN_DEFAULT",
                                                 "STRATEGY_ATTACK",
                                                 "STRATEGY_DEFEND",
                                                 "STRATEGY_SEIGE",
                                                 "STRATEGY_AGRESSIVE_START",
                                                 "STRATEGY_CAREFUL_START",
                                                 "STRATEGY_LAUNCH_NUKES",
                                                 "STRATEGY_MINIMAL_NUKES",
                                                 "STRATEGY_AVERAGE_NUKES",
                                                 "STRATEGY_MAXIMUM_NUKES",
                                                 "STRATEGY_SETTLE_COMPACT",
                                                 "STRATEGY_SETTLE_LARGE",
                                                 "STRATEGY_EXPLORE_NEAR",
                                                 "STRATEGY_EXPLORE_FAR",
                                                 "STRATEGY_EXPLORE_WIDE",
                                                 "STRATEGY_DEFENSE_NONE",
                                                 "STRATEGY_DEFENSE_VERY_LOW",
                                                 "STRATEGY_DEFENSE_LOW",
                                                 "STRATEGY_DEFENSE_MEDIUM",
                                                 "STRATEGY_DEFENSE_HIGH",
                                                 "STRATEGY_DEFENSE_VERY_HIGH",
                                                 "STRATEGY_TOO_MANY_CITIES",
                                                 "STRATEGY_NO_REVOLUTON"};
  return names;
}

const std::vector<std::string>& IslandStrategies() {
  static const std::vector<std::string> names = {
      "STRATEGY_ISLAND_MILITARIST", "STRATEGY_ISLAND_DIPLOMATIC", "STRATEGY_ISLAND_ECONOMIC",
      "STRATEGY_ISLAND_SCIENTIST", "STRATEGY_ISLAND_ECOTOPIAN"};
  return names;
}

} // namespace installation
