#pragma once

// Whether a name is one that a run gives: what tells the records and description strings of
// earlier runs apart from the game's own.

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

// True when name is one of the 810 personality names TPerson::GetName can give
// (MINIMALAVERAGEMILITARYPASSIVELAWFULGOOD and so on), without "PERSONALITY_".
bool IsPersonalityName(std::string_view name);

// Names that runs gave, without "PERSONALITY_".
using PersonalityNames = std::set<std::string, std::less<>>;

// The longest of them: how far a reader must look ahead to recognise one.
inline constexpr std::size_t LongestPersonalityName = 7 + 7 + 10 + 9 + 7 + 7;
