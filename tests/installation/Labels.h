#pragma once

// The labels a run writes into the string tables, worked out here from the words a player of
// each language reads: on their own, sharing nothing with the program's labels.

#include <string>
#include <string_view>

namespace installation {

// The language the table at path (in an installation, with "/") is written to in: the folder
// above its gamedata folder, in any case, where that is "german", "french", "italian" or
// "spanish"; "english" for every other.
std::string LanguageOfTable(std::string_view path);

// The label of the personality with these six value indices (Exploration ... Alignment) in
// language (one LanguageOfTable gives), in Windows-1252.
std::string Label(const int (&choice)[6], std::string_view language);

} // namespace installation
