#pragma once

// The installation as the game sees it, and the check that it can be played. For each file the
// game looks in the scenario's folder first (Scenarios/<S>/<F>/<language>/..., then
// Scenarios/<S>/<F>/default/...), then in ctp2_data/<language>/..., then ctp2_data/default/...;
// the first one found is used whole.

#include "Installation.h"

#include <compare>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace installation {

// Every scenario folder Scenarios/<S>/<F> that holds a file, sorted.
std::vector<std::string> ScenarioFolders(const Files& files);
// Where the game can be played: the main game ("") first, then every scenario folder.
std::vector<std::string> Contexts(const Files& files);
// Every folder other than default that holds a gamedata/gl_str.txt, in ctp2_data or in a
// scenario folder; sorted.
std::vector<std::string> Languages(const Files& files);
// The file the game loads for relative ("gamedata/gl_str.txt", "aidata/personalities.txt",
// ...) when it plays context in language; empty when there is none.
std::string Resolve(const Files& files, const std::string& context, const std::string& language,
                    const std::string& relative);

// The personalities the leader entries of a civilisation.txt name, as the game reads them.
std::set<std::string, std::less<>> NamedByLeaders(std::string_view civ);
// What runs left ("PERSONALITY_" + a generated name, each once): the records of a
// personalities.txt, the description keys at line starts of a string table, the personalities
// that the leaders of a civilisation.txt name.
std::set<std::string, std::less<>> GeneratedRecords(std::string_view personalities);
std::set<std::string, std::less<>> GeneratedDescriptions(std::string_view table);
std::set<std::string, std::less<>> GeneratedNamed(std::string_view civ);

// One way to play: a context in a language.
struct View {
  std::string context; // "" for the main game
  std::string language;
  auto operator<=>(const View&) const = default;
};
std::string Describe(const View& view);

// What keeps each way to play from loading; an empty list where it loads.
using Problems = std::map<View, std::vector<std::string>>;

// For every context and language: the civilisation.txt, personalities.txt and gl_str.txt it
// loads exist; every leader entry of that civilisation.txt (either key spelling, quoted or bare
// value) names a record of that personalities.txt; every record has a Description whose key is
// in that table; and every record with a generated name and strategy blocks (one a run wrote) has
// balanced braces, its four nuclear and six defence blocks complete or absent, the strategies
// its traits call for, and only strategies that the strategies.txt it loads defines.
Problems Check(const Files& files);

// Where the check held before and does not now, one line per problem; empty when it holds
// wherever it held before.
std::vector<std::string> Regressions(const Problems& before, const Problems& after);

// The problems, one per line, each under the way to play it belongs to.
std::string Describe(const Problems& problems);

} // namespace installation
