/*
 * Decides from an installation's files, held in memory as path and bytes, whether the game could
 * load and play it. Check pairs each context with each language and hands the pair to CheckView,
 * which resolves the files that this way of playing loads and follows the names between them:
 * leader to personality, personality to description, strategy block to strategy. Small line-based
 * readers pull out those names, and CalledFor works out from a record's traits which strategies
 * CheckStrategies should find in it. Faults are collected as text, so one pass reports many of
 * them, and Regressions compares two such results taken before and after a run. The functions keep
 * no changing state between calls.
 */
#include "GameView.h"

#include "Names.h"
#include "Syntax.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string_view>

namespace installation {
namespace {

using namespace syntax;

// Splits at each slash: "ctp2_data/english/gamedata/gl_str.txt" gives four parts. There is at
// least one part, since whatever follows the last slash is added even when empty.
std::vector<std::string> PartsOf(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', from)) {
    parts.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  parts.push_back(path.substr(from));
  return parts;
}

std::string LineOf(std::string_view text, std::size_t at) {
  return std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1);
}

// ---------------------------------------------------------------------------------------------
// What the game reads of each file.

struct LeaderEntry {
  std::string key;
  std::string value; // empty when the entry has none
  // Offset of the key in the text, from which LineOf makes the line number for a message.
  std::size_t at;
};

// The leader entries of a civilisation.txt: a key of either spelling at a line start (after
// blanks), then a blank, then a quoted value or a bare name.
std::vector<LeaderEntry> LeaderEntries(std::string_view civ) {
  static const std::array<std::string_view, 4> keys = {
      "CIV_PERSONALITY_MALE", "CIV_PERSONALITY_FEMALE", "PersonalityMale", "PersonalityFemale"};
  std::vector<LeaderEntry> entries;
  for (std::size_t start : LineStarts(civ)) {
    const std::size_t at = SkipBlanks(civ, start);
    // No key is the beginning of another, so a line yields at most one entry.
    for (std::string_view key : keys) {
      const std::size_t after = at + key.size();
      // The blank demanded after the key keeps a longer word that merely starts with it from
      // counting. The size test comes before the index, so a key at the very end of the text is
      // passed over.
      if (civ.substr(at, key.size()) != key || after >= civ.size() || !IsBlank(civ[after]))
        continue;
      const std::size_t value = SkipBlanks(civ, after);
      LeaderEntry entry{std::string(key), "", at};
      if (value < civ.size() && civ[value] == '"') {
        // Stopping at a newline too keeps an unclosed quote from running into later lines. Such an
        // entry keeps its empty value and is still added, and CheckView then reports it as having
        // none.
        const std::size_t close = civ.find_first_of("\"\n", value + 1);
        if (close != None && civ[close] == '"')
          entry.value = civ.substr(value + 1, close - value - 1);
      } else {
        // A bare value ends at white space or at a comment: "PersonalityMale PERSONALITY_X# old"
        // gives PERSONALITY_X.
        std::size_t end = value;
        while (end < civ.size() && !IsWhite(civ[end]) && civ[end] != '#')
          ++end;
        entry.value = civ.substr(value, end - value);
      }
      entries.push_back(entry);
    }
  }
  return entries;
}

// The keys of a string table: a name at a line start (after blanks), blanks, then a value in
// double quotes on the same line.
std::set<std::string, std::less<>> TableKeys(std::string_view table) {
  std::set<std::string, std::less<>> keys;
  for (std::size_t start : LineStarts(table)) {
    const std::size_t at = SkipBlanks(table, start);
    const std::string_view key = NameAt(table, at);
    const std::size_t gap = at + key.size();
    if (key.empty() || gap >= table.size() || !IsBlank(table[gap]))
      continue;
    const std::size_t open = SkipBlanks(table, gap);
    if (open >= table.size() || table[open] != '"')
      continue;
    // An escaped quote inside the value ends this search early, as in "Murderer\"". That does no
    // harm, because only the key is kept and the search merely has to meet a quote before the line
    // ends.
    const std::size_t close = table.find_first_of("\"\n", open + 1);
    if (close != None && table[close] == '"')
      keys.insert(std::string(key));
  }
  return keys;
}

// One personality record's lines, as far as the check looks at them.
struct RecordBody {
  std::string description;                                // the Description key; empty when none
  std::map<std::string, std::string> traits;              // "Exploration" -> "Wide"
  std::string default_strategy;                           // DefaultStrategy's value
  // One element for each time the block occurs, empty when that block names no strategy. The count
  // lets CheckStrategies notice repeats.
  std::map<std::string, std::vector<std::string>> blocks; // block name -> strategies named
  // Tells a record with nested blocks from a flat one; CheckView runs the strategy check only
  // where it is set.
  bool has_blocks = false;
};

// Sorts each line by its first word and what follows it: a colon makes a trait, Description and
// DefaultStrategy are plain keys, and a brace opens a block. Other lines are ignored. When a key
// repeats, the first Description wins, but the last DefaultStrategy and the last value of a trait.
RecordBody ReadBody(std::string_view text, const Record& record) {
  RecordBody body;
  // A record that never closes is read to the end of the text, so its other faults are still
  // reported.
  const std::size_t end = record.end == None ? text.size() : record.end;
  for (std::size_t start : LineStarts(text)) {
    // Only lines that begin after record.open and before the end count; text sharing the opening
    // brace's line is not read.
    if (start <= record.open || start >= end)
      continue;
    std::size_t at = SkipBlanks(text, start);
    const std::string word(NameAt(text, at));
    if (word.empty())
      continue;
    at += word.size();
    if (at < text.size() && text[at] == ':') {
      body.traits[word] = std::string(NameAt(text, SkipBlanks(text, at + 1)));
      continue;
    }
    // Below, value > at means that at least one blank separates the key from its value.
    const std::size_t value = SkipBlanks(text, at);
    if (word == "Description" && value > at) {
      if (body.description.empty())
        body.description = std::string(NameAt(text, value));
      continue;
    }
    if (word == "DefaultStrategy" && value > at) {
      body.default_strategy = std::string(NameAt(text, value));
      continue;
    }
    if (value < text.size() && text[value] == '{') {
      body.has_blocks = true;
      // find gives the largest possible number when there is no closing brace, so min falls back
      // to the record's end and the substring stays in range.
      const std::size_t close = std::min(text.find('}', value), end);
      const std::string_view inside = text.substr(value + 1, close - value - 1);
      std::string named;
      // The search starts behind the brace, so the "Strategy" in the block's own name cannot
      // match. In "FullAttackStrategy { Strategy STRATEGY_ATTACK }" the word is at 1 of the
      // inside, its 8 letters end at 9, the name starts at 10, and STRATEGY_ATTACK is taken.
      const std::size_t strategy = inside.find("Strategy");
      if (strategy != None) {
        const std::size_t name = SkipBlanks(inside, strategy + 8);
        if (name > strategy + 8)
          named = std::string(NameAt(inside, name));
      }
      // Added even when no name was found, so that the block still counts as present and its empty
      // name is reported later.
      body.blocks[word].push_back(named);
    }
  }
  return body;
}

// ---------------------------------------------------------------------------------------------
// The strategies that the traits of a record call for (later/README.md's table).

const std::array<std::string, 4> NukeBlocks = {"MinimumNukesStrategy", "LowNukesStrategy",
                                               "AverageNukesStrategy", "MaximumNukesStrategy"};
// Ordered from least to most, like NukeBlocks: CalledFor pairs both lists by index with its tables
// of levels, so a reordering here has to be made there too.
const std::array<std::string, 6> DefenceBlocks = {"DefenceNoneStrategy", "DefenceVeryLowStrategy",
                                                  "DefenceLowStrategy",  "DefenceMediumStrategy",
                                                  "DefenceHighStrategy", "DefenceVeryHighStrategy"};

struct Called {
  // More than one strategy may be acceptable for a block. CheckStrategies takes any of them and
  // quotes the first in sorted order in its message.
  std::map<std::string, std::set<std::string>> blocks; // block -> strategies that fit
  std::string default_strategy;
  // Whether NuclearStrikeStrategy must be there or must not. It is kept apart because blocks lists
  // that block's strategy either way.
  bool nuclear_strike = false;
};

// Turns the six traits into the blocks and strategies expected of a record. Nothing comes back
// when a trait is missing or has a value outside the known ones, spelled exactly as here.
std::optional<Called> CalledFor(const std::map<std::string, std::string>& traits) {
  // A missing trait reads as an empty string, which none of the tests below accepts.
  auto trait = [&](const char* label) -> std::string {
    const auto it = traits.find(label);
    return it == traits.end() ? "" : it->second;
  };
  const std::string exploration = trait("Exploration"), expansion = trait("Expansion"),
                    discovery = trait("Discovery"), conquest = trait("Conquest"),
                    trust = trait("Trustworthiness"), alignment = trait("Alignment");
  static const std::map<std::string, std::string> defaults = {{"Scientist", "SCIENTIST"},
                                                              {"Military", "MILITARIST"},
                                                              {"Economic", "ECONOMIC"},
                                                              {"Ecotopian", "ECOTOPIAN"},
                                                              {"Diplomatic", "DIPLOMATIC"}};
  static const std::map<std::string, std::string> explore = {
      {"Minimal", "NEAR"}, {"Medium", "FAR"}, {"Wide", "WIDE"}};
  // These tests also protect the calls of at() further down, which would throw for an unknown
  // Discovery or Exploration.
  if (!defaults.contains(discovery) || !explore.contains(exploration) ||
      (expansion != "Average" && expansion != "Maximum") ||
      (conquest != "Passive" && conquest != "Neutral" && conquest != "Agressive") ||
      (trust != "Lawful" && trust != "Neutral" && trust != "Chaotic") ||
      (alignment != "Good" && alignment != "Neutral" && alignment != "Evil"))
    return std::nullopt;

  Called called;
  // Military becomes MILITARIST, for instance, which makes the default STRATEGY_MILITARIST_DEFAULT
  // and the island strategy STRATEGY_ISLAND_MILITARIST.
  const std::string d = defaults.at(discovery);
  called.default_strategy = "STRATEGY_" + d + "_DEFAULT";
  auto one = [&](const std::string& block, const std::string& strategy) {
    called.blocks[block] = {"STRATEGY_" + strategy};
  };
  one("FullAttackStrategy", "ATTACK");
  one("BuildupStrengthStrategy", "DEFEND");
  one("SeigeCitiesStrategy", "SEIGE");
  one("StartStrategy",
      expansion == "Maximum" || exploration == "Wide" ? "AGRESSIVE_START" : "CAREFUL_START");
  called.nuclear_strike = (discovery == "Military" || discovery == "Scientist") &&
                          trust == "Chaotic" && alignment == "Evil";
  // Listed whatever nuclear_strike says, so that an uncalled-for block is reported once by the
  // presence test and not also as a block the game does not know.
  one("NuclearStrikeStrategy", "LAUNCH_NUKES");
  const bool agressive = conquest == "Agressive";
  // Indexed like NukeBlocks. For LowNukesStrategy, index 1, an agressive record calls for
  // STRATEGY_AVERAGE_NUKES and another for STRATEGY_MINIMAL_NUKES; the first and last blocks are
  // the same for both.
  const char* const nukes_agressive[] = {"MINIMAL", "AVERAGE", "MAXIMUM", "MAXIMUM"};
  const char* const nukes_other[] = {"MINIMAL", "MINIMAL", "AVERAGE", "MAXIMUM"};
  for (int i = 0; i < 4; ++i)
    one(NukeBlocks[i], std::string(agressive ? nukes_agressive[i] : nukes_other[i]) + "_NUKES");
  one("ExpansionStrategy", expansion == "Maximum" ? "SETTLE_LARGE" : "SETTLE_COMPACT");
  one("ExplorationStrategy", "EXPLORE_" + explore.at(exploration));
  // Two strategies fit, because a strategies.txt may lack the island strategies per Discovery and
  // a record then has to name the general one. Which of them is defined is tested separately in
  // CheckStrategies.
  called.blocks["IslandNationStrategy"] = {"STRATEGY_ISLAND_" + d, "STRATEGY_ISLAND_NATION"};
  one("StartLowDefenceStrategy", "DEFENSE_NONE");
  one("StartHighDefenceStrategy", "DEFENSE_VERY_LOW");
  // Indexed like DefenceBlocks, with low one level behind high except at the bottom, where both
  // are NONE. DefenceMediumStrategy, index 3, thus calls for DEFENSE_LOW in a record that defends
  // little and DEFENSE_MEDIUM in the others.
  const char* const low[] = {"NONE", "NONE", "VERY_LOW", "LOW", "MEDIUM", "HIGH"};
  const char* const high[] = {"NONE", "VERY_LOW", "LOW", "MEDIUM", "HIGH", "VERY_HIGH"};
  const bool defends_little = agressive || exploration == "Minimal";
  for (int i = 0; i < 6; ++i)
    one(DefenceBlocks[i], std::string("DEFENSE_") + (defends_little ? low[i] : high[i]));
  one("OverCityLimitStrategy", "TOO_MANY_CITIES");
  one("NoRevolutionStrategy", "NO_REVOLUTON");
  return called;
}

// What is wrong with a record a run wrote with strategy blocks.
void CheckStrategies(const std::string& name, const RecordBody& body,
                     const std::set<std::string, std::less<>>* defined,
                     const std::string& strategies_path, std::vector<std::string>& problems) {
  const std::string record = "personality " + name + ": ";
  // None of a group is fine and so is all of it. Two of the four nuclear blocks give "only 2 of
  // the 4 nuclear blocks". Repeats of one block do not raise the count, since it goes by name.
  auto complete_or_absent = [&](const auto& group, const char* what) {
    const auto present = std::count_if(
        group.begin(), group.end(), [&](const std::string& b) { return body.blocks.contains(b); });
    if (present != 0 && present != static_cast<long>(group.size()))
      problems.push_back(record + "only " + std::to_string(present) + " of the " +
                         std::to_string(group.size()) + " " + what + " blocks");
  };
  complete_or_absent(NukeBlocks, "nuclear");
  complete_or_absent(DefenceBlocks, "defence");

  const std::optional<Called> called = CalledFor(body.traits);
  // Without usable traits there is nothing to compare with, but the names are still looked up in
  // strategies.txt below.
  if (!called) {
    problems.push_back(record + "its six traits are not all there");
  } else {
    if (body.default_strategy != called->default_strategy)
      problems.push_back(record + "DefaultStrategy " + body.default_strategy +
                         ", its traits call for " + called->default_strategy);
    // Goes through the blocks the record has, so an absent one is noticed only by the group test
    // above and the nuclear strike test below.
    for (const auto& [block, strategies] : body.blocks) {
      const auto fits = called->blocks.find(block);
      if (fits == called->blocks.end()) {
        problems.push_back(record + "a block " + block + " the game does not know");
        continue;
      }
      if (strategies.size() != 1)
        problems.push_back(record + block + " " + std::to_string(strategies.size()) + " times");
      for (const std::string& strategy : strategies) {
        if (!fits->second.contains(strategy))
          problems.push_back(record + block + " names " + strategy + ", its traits call for " +
                             *fits->second.begin());
      }
    }
    // Reports both directions: a strike block that is called for but absent, and one that is
    // present but not called for.
    if (called->nuclear_strike != body.blocks.contains("NuclearStrikeStrategy"))
      problems.push_back(record +
                         (called->nuclear_strike
                              ? "its traits call for NuclearStrikeStrategy, missing"
                              : "NuclearStrikeStrategy, which its traits do not call for"));
  }

  // Independent of the traits: a strategy can be the right one for them and still be undefined in
  // the strategies.txt this view loads. Repeated names stay in the list and are reported each
  // time.
  std::vector<std::string> named;
  if (!body.default_strategy.empty())
    named.push_back(body.default_strategy);
  for (const auto& [block, strategies] : body.blocks)
    named.insert(named.end(), strategies.begin(), strategies.end());
  for (const std::string& strategy : named) {
    // A null set means that the view resolves no strategies.txt at all, unlike a file that defines
    // nothing.
    if (!defined)
      problems.push_back(record + "names " + strategy + ", and no strategies.txt is loaded");
    else if (!defined->contains(strategy))
      problems.push_back(record + "names " + strategy + ", which " + strategies_path +
                         " does not define");
  }
}

// Checks one way to play. An empty result means that it loads.
std::vector<std::string> CheckView(const Files& files, const View& view) {
  std::vector<std::string> problems;
  const std::string civ_path =
      Resolve(files, view.context, view.language, "gamedata/civilisation.txt");
  const std::string pers_path =
      Resolve(files, view.context, view.language, "aidata/personalities.txt");
  const std::string table_path = Resolve(files, view.context, view.language, "gamedata/gl_str.txt");
  const std::string strategies_path =
      Resolve(files, view.context, view.language, "aidata/strategies.txt");
  for (const auto& [path, name] :
       {std::pair{civ_path, "civilisation.txt"}, std::pair{pers_path, "personalities.txt"},
        std::pair{table_path, "gl_str.txt"}}) {
    if (path.empty())
      problems.push_back(std::string("no ") + name + " to load");
  }
  // The later checks need all three files, and at() would throw for an empty path. A missing
  // strategies.txt does not stop here; it matters only to generated records with blocks.
  if (!problems.empty())
    return problems;

  const std::string& pers = files.at(pers_path);
  const Records records = RecordsOf(pers);
  std::set<std::string, std::less<>> names;
  for (const Record& record : records.records)
    names.insert(std::string(record.name_text));
  // A record left open gets a message with its name in the loop further down. The general message
  // about braces is only for files where no single record can be blamed, so the same fault is not
  // told twice.
  const bool unclosed_record = std::any_of(records.records.begin(), records.records.end(),
                                           [](const Record& r) { return r.end == None; });
  if (!records.closed && !unclosed_record)
    problems.push_back(pers_path + ": braces still open at its end");

  const std::string& civ = files.at(civ_path);
  for (const LeaderEntry& entry : LeaderEntries(civ)) {
    if (entry.value.empty())
      problems.push_back(civ_path + " line " + LineOf(civ, entry.at) + ": " + entry.key +
                         " without a value");
    else if (!names.contains(entry.value))
      problems.push_back(civ_path + " line " + LineOf(civ, entry.at) + ": " + entry.key + " " +
                         entry.value + ", which " + pers_path + " does not define");
  }

  const auto keys = TableKeys(files.at(table_path));
  // Left unset when there is no file, so that CheckStrategies can tell this from a file without
  // strategies.
  std::optional<std::set<std::string, std::less<>>> defined;
  if (!strategies_path.empty())
    defined = DefinedStrategies(files.at(strategies_path));
  for (const Record& record : records.records) {
    const std::string name(record.name_text);
    if (record.end == None)
      problems.push_back(pers_path + ": personality " + name + " never closes");
    const RecordBody body = ReadBody(pers, record);
    if (body.description.empty())
      problems.push_back("personality " + name + " has no Description");
    else if (!keys.contains(body.description))
      problems.push_back("personality " + name + ": its description " + body.description +
                         " is not in " + table_path);
    // Records without a generated name and flat generated ones are exempt, since the table of
    // traits binds only what a run writes with blocks.
    if (IsGeneratedRecordName(name) && body.has_blocks)
      CheckStrategies(name, body, defined ? &*defined : nullptr, strategies_path, problems);
  }
  return problems;
}

} // namespace

// The set sorts the folders and drops repeats, as a folder turns up once per file in it.
std::vector<std::string> ScenarioFolders(const Files& files) {
  std::set<std::string> folders;
  for (const auto& [path, bytes] : files) {
    const std::vector<std::string> parts = PartsOf(path);
    // Four parts are the least for a file inside Scenarios/<S>/<F>; a file lying directly in
    // Scenarios/<S> makes no folder.
    if (parts.size() >= 4 && parts[0] == "Scenarios")
      folders.insert(parts[0] + "/" + parts[1] + "/" + parts[2]);
  }
  return {folders.begin(), folders.end()};
}

// The main game is listed even when files is empty, so the result always has at least one element.
std::vector<std::string> Contexts(const Files& files) {
  std::vector<std::string> contexts{""};
  for (const std::string& folder : ScenarioFolders(files))
    contexts.push_back(folder);
  return contexts;
}

std::vector<std::string> Languages(const Files& files) {
  std::set<std::string> languages;
  for (const auto& [path, bytes] : files) {
    const std::vector<std::string> parts = PartsOf(path);
    const std::size_t n = parts.size();
    const bool main = n == 4 && parts[0] == "ctp2_data";
    const bool scenario = n == 6 && parts[0] == "Scenarios";
    if ((main || scenario) && parts[n - 2] == "gamedata" && parts[n - 1] == "gl_str.txt" &&
        parts[n - 3] != "default")
      languages.insert(parts[n - 3]);
  }
  return {languages.begin(), languages.end()};
}

std::string Resolve(const Files& files, const std::string& context, const std::string& language,
                    const std::string& relative) {
  // The order decides. For gamedata/gl_str.txt in german and Scenarios/NILE/scen0000, the
  // scenario's german folder comes first, then its default folder, then ctp2_data/german and
  // ctp2_data/default. So a scenario's default file hides the main game's german one.
  std::vector<std::string> candidates;
  if (!context.empty()) {
    candidates.push_back(context + "/" + language + "/" + relative);
    candidates.push_back(context + "/default/" + relative);
  }
  candidates.push_back("ctp2_data/" + language + "/" + relative);
  candidates.push_back("ctp2_data/default/" + relative);
  for (const std::string& candidate : candidates) {
    if (files.contains(candidate))
      return candidate;
  }
  return "";
}

// An entry without a value contributes an empty string; GeneratedNamed keeps only the names that
// IsGeneratedRecordName accepts.
std::set<std::string, std::less<>> NamedByLeaders(std::string_view civ) {
  std::set<std::string, std::less<>> named;
  for (const LeaderEntry& entry : LeaderEntries(civ))
    named.insert(entry.value);
  return named;
}

std::set<std::string, std::less<>> GeneratedRecords(std::string_view personalities) {
  std::set<std::string, std::less<>> records;
  // The range is a member of the temporary that RecordsOf returns, which therefore lives until the
  // loop ends.
  for (const Record& record : RecordsOf(personalities).records)
    if (IsGeneratedRecordName(record.name_text))
      records.insert(std::string(record.name_text));
  return records;
}

// Gives the record names without their "_DESCRIPTION", so the result can be compared directly with
// those of GeneratedRecords and GeneratedNamed.
std::set<std::string, std::less<>> GeneratedDescriptions(std::string_view table) {
  std::set<std::string, std::less<>> described;
  for (const std::string& key : TableKeys(table)) {
    constexpr std::string_view Suffix = "_DESCRIPTION";
    // ends_with has to come first: for a shorter key the subtraction would wrap round.
    if (key.ends_with(Suffix) &&
        IsGeneratedRecordName(std::string_view(key).substr(0, key.size() - Suffix.size())))
      described.insert(key.substr(0, key.size() - Suffix.size()));
  }
  return described;
}

std::set<std::string, std::less<>> GeneratedNamed(std::string_view civ) {
  std::set<std::string, std::less<>> named;
  for (const std::string& name : NamedByLeaders(civ))
    if (IsGeneratedRecordName(name))
      named.insert(name);
  return named;
}

std::string Describe(const View& view) {
  return (view.context.empty() ? std::string("the main game") : view.context) + " in " +
         view.language;
}

// Every view gets an entry, with an empty list where it loads, and Regressions relies on this to
// tell a view that loads from one that is gone. A language found in any one place is tried in
// every context. With no language at all the result has no entries.
Problems Check(const Files& files) {
  Problems problems;
  for (const std::string& context : Contexts(files)) {
    for (const std::string& language : Languages(files)) {
      const View view{context, language};
      problems[view] = CheckView(files, view);
    }
  }
  return problems;
}

// Only views that loaded before are compared. Those that already had problems are passed over
// whatever they have now, and views found only in after are not looked at.
std::vector<std::string> Regressions(const Problems& before, const Problems& after) {
  std::vector<std::string> regressions;
  for (const auto& [view, problems] : before) {
    if (!problems.empty())
      continue;
    const auto now = after.find(view);
    // A view disappears when its scenario folder or the last table of its language does, which
    // counts as a loss even though there is no list of problems to show.
    if (now == after.end()) {
      regressions.push_back(Describe(view) + ": no longer there");
      continue;
    }
    for (const std::string& problem : now->second)
      regressions.push_back(Describe(view) + ": " + problem);
  }
  return regressions;
}

// Views that load are listed too, as in "the main game in english: loads", so the text shows
// everything that was checked.
std::string Describe(const Problems& problems) {
  std::string text;
  for (const auto& [view, list] : problems) {
    text += Describe(view) + (list.empty() ? ": loads\n" : ":\n");
    for (const std::string& problem : list)
      text += "  " + problem + "\n";
  }
  return text;
}

} // namespace installation
