#pragma once

// The names a run gives its personalities: the upper-case value names of the six traits, one
// of each, concatenated (810 of them), built from personality/'s own table of words.

#include <set>
#include <string>
#include <string_view>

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

} // namespace installation
