#pragma once

// The names a run gives its personalities: the upper-case value names of the six traits, one
// of each, concatenated (810 of them), built from personality/'s own table of words.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace installation {

// All 810, sorted.
const std::set<std::string, std::less<>>& GeneratedNames();
bool IsGeneratedName(std::string_view name);
// "PERSONALITY_" + a generated name.
bool IsGeneratedRecordName(std::string_view name);
// Whether text holds "PERSONALITY_" + a generated name + "_DESCRIPTION" at at (anything may
// follow).
bool GeneratedDescriptionKeyAt(std::string_view text, std::size_t at);

// The generated name for six value indices (Exploration ... Alignment).
std::string NameOf(const int (&choice)[6]);

// The strategies a record of the community edition's layout may name, as the edition's README
// gives them: those any record may name, the island ones aside; each Discovery value's own
// island strategy (Military ... Ecotopian); and the generic island strategy of the earlier data.
const std::vector<std::string>& StrategiesAlwaysNamed();
const std::vector<std::string>& IslandStrategies();
inline constexpr const char* GenericIslandStrategy = "STRATEGY_ISLAND_NATION";

} // namespace installation
