#include "Model.h"

#include "GameView.h"
#include "Labels.h"
#include "Names.h"
#include "Syntax.h"

#include "personality/RandomSource.h"

#include <cctype>
#include <set>
#include <utility>

namespace installation {
namespace {

using namespace syntax;

constexpr std::string_view HeadAnchor = "CIV_PERSONALITY_MALE \"";
constexpr std::string_view OriginalMale = "CIV_PERSONALITY_MALE";
constexpr std::string_view OriginalFemale = "CIV_PERSONALITY_FEMALE";
constexpr std::string_view EnglishAnchor = "Murderer\"";

struct Refusal {
  Outcome outcome;
  std::string subject;
};

// The leaders of civilisation.txt as the run rewrites them: the new file and the personalities
// drawn for it, one per processed entry, in file order.
struct Leaders {
  std::string civilisation;
  std::vector<TPerson> people;
};

// The original spelling, as the run has always read it: plain substring searches from the head
// anchor on, each value a quoted text on its key's line, rewritten as ` "PERSONALITY_<name>`
// up to its closing quote.
class OriginalLeaders {
public:
  explicit OriginalLeaders(std::string_view civ) : civ_(civ) {}

  // The barbarians' entry, which stays: the first male key must begin the head anchor.
  std::optional<Refusal> CheckHead() const {
    const std::size_t anchor = civ_.find(HeadAnchor);
    if (anchor == None)
      return Refusal{Outcome::NoHeadAnchor, ""};
    if (civ_.find(OriginalMale) < anchor)
      return Refusal{Outcome::MaleBeforeAnchor, ""};
    return std::nullopt;
  }

  // From just behind the head anchor.
  std::optional<Refusal> Entries(Leaders& leaders) {
    std::size_t pos = civ_.find(HeadAnchor) + HeadAnchor.size();
    std::string& out = leaders.civilisation;
    out = civ_.substr(0, pos);
    for (;;) {
      const std::size_t male = civ_.find(OriginalMale, pos);
      if (male == None)
        break;
      out += civ_.substr(pos, male + OriginalMale.size() - pos);
      pos = male + OriginalMale.size();
      if (!Entry(pos, leaders))
        return Refusal{Outcome::UnquotedValue, ""};
      const std::size_t female = civ_.find(OriginalFemale, pos);
      const std::size_t next_male = civ_.find(OriginalMale, pos);
      if (next_male != None && (female == None || next_male < female))
        return Refusal{Outcome::FemaleMissing, ""};
      if (female == None)
        break; // the last record has no female entry: the rest stays as it is
      out += civ_.substr(pos, female + OriginalFemale.size() - pos);
      pos = female + OriginalFemale.size();
      if (!Entry(pos, leaders))
        return Refusal{Outcome::UnquotedValue, ""};
    }
    out += civ_.substr(pos);
    return std::nullopt;
  }

private:
  // pos: just behind a key; afterwards on the closing quote of its value, which is copied on.
  bool Entry(std::size_t& pos, Leaders& leaders) {
    const TPerson& person = leaders.people.emplace_back();
    const std::size_t open = SkipBlanks(civ_, pos);
    if (open >= civ_.size() || civ_[open] != '"')
      return false;
    const std::size_t close = civ_.find_first_of("\"\r\n", open + 1);
    if (close == None || civ_[close] != '"')
      return false;
    leaders.civilisation += " \"PERSONALITY_" + person.GetName();
    pos = close;
    return true;
  }

  std::string_view civ_;
};

enum class Spelling { Original, Edition, Both };

// A leader key at a line start (after blanks) followed by a blank: the key's spelling decides
// how the file is read. Such a key can never stand inside a "#" comment.
struct LineKey {
  bool edition;
  bool male;
  std::size_t end; // one past the key
};
std::vector<LineKey> LineKeys(std::string_view civ) {
  static const struct {
    std::string_view key;
    bool edition, male;
  } keys[] = {{"CIV_PERSONALITY_MALE", false, true},
              {"CIV_PERSONALITY_FEMALE", false, false},
              {"PersonalityMale", true, true},
              {"PersonalityFemale", true, false}};
  std::vector<LineKey> found;
  for (std::size_t start : LineStarts(civ)) {
    const std::size_t at = SkipBlanks(civ, start);
    for (const auto& [key, edition, male] : keys) {
      const std::size_t end = at + key.size();
      if (civ.substr(at, key.size()) == key && end < civ.size() && IsBlank(civ[end]))
        found.push_back({edition, male, end});
    }
  }
  return found;
}

Spelling SpellingOf(const std::vector<LineKey>& keys) {
  bool original = false, edition = false;
  for (const LineKey& key : keys)
    (key.edition ? edition : original) = true;
  if (original && edition)
    return Spelling::Both;
  return edition ? Spelling::Edition : Spelling::Original;
}

// The edition's spelling: only the line-start keys are entries. The first male entry and
// everything up to the next male entry stay; every later male entry and the female entry right
// after it get new personalities, each written in the form of the value it replaces.
class EditionLeaders {
public:
  EditionLeaders(std::string_view civ, std::vector<LineKey> keys)
      : civ_(civ), keys_(std::move(keys)) {}

  std::optional<Refusal> CheckHead() const {
    if (NextMale(0) == None)
      return Refusal{Outcome::NoHeadAnchor, ""};
    return std::nullopt;
  }

  std::optional<Refusal> Entries(Leaders& leaders) {
    std::string& out = leaders.civilisation;
    std::size_t copied = 0;
    auto rewrite = [&](const LineKey& key) {
      const TPerson& person = leaders.people.emplace_back();
      const std::size_t value = SkipBlanks(civ_, key.end);
      std::size_t begin = value, end = value;
      if (value < civ_.size() && civ_[value] == '"') {
        const std::size_t close = civ_.find_first_of("\"\r\n", value + 1);
        if (close == None || civ_[close] != '"')
          return false;
        begin = value + 1;
        end = close;
      } else {
        while (end < civ_.size() && !IsWhite(civ_[end]) && civ_[end] != '#')
          ++end;
        if (end == begin)
          return false;
      }
      out += civ_.substr(copied, begin - copied);
      out += "PERSONALITY_" + person.GetName();
      copied = end;
      return true;
    };
    for (std::size_t male = NextMale(NextMale(0) + 1); male != None;) {
      if (!rewrite(keys_[male]))
        return Refusal{Outcome::MissingValue, ""};
      const std::size_t next = male + 1;
      if (next == keys_.size())
        break;
      if (keys_[next].male)
        return Refusal{Outcome::FemaleMissing, ""};
      if (!rewrite(keys_[next]))
        return Refusal{Outcome::MissingValue, ""};
      male = NextMale(next + 1);
    }
    out += civ_.substr(copied);
    return std::nullopt;
  }

private:
  std::size_t NextMale(std::size_t from) const {
    for (std::size_t i = from; i < keys_.size(); ++i)
      if (keys_[i].male)
        return i;
    return None;
  }

  std::string_view civ_;
  std::vector<LineKey> keys_;
};

// ---------------------------------------------------------------------------------------------
// Strategies (the nested layout): what later/README.md's table names for each trait value.

using Defined = std::set<std::string, std::less<>>;

// By Discovery (Military, Diplomatic, Economic, Scientist, Ecotopian).
const char* const DiscoveryWord[] = {"MILITARIST", "DIPLOMATIC", "ECONOMIC", "SCIENTIST",
                                     "ECOTOPIAN"};

std::string IslandFor(int discovery, const Defined& main) {
  const std::string& own = IslandStrategies()[static_cast<std::size_t>(discovery)];
  return main.contains(own) ? own : GenericIslandStrategy;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

// What the main strategies.txt lacks of what a run may name.
std::vector<std::string> MissingFromMain(const Defined& main) {
  std::vector<std::string> missing;
  for (const std::string& name : StrategiesAlwaysNamed())
    if (!main.contains(name))
      missing.push_back(name);
  for (int d = 0; d < 5; ++d)
    if (!main.contains(IslandFor(d, main)))
      missing.push_back(IslandStrategies()[static_cast<std::size_t>(d)] + " or " +
                        GenericIslandStrategy);
  return missing;
}

// What a scenario's strategies.txt lacks of what a run may name, the island strategies chosen
// against the main file.
std::vector<std::string> MissingFromScenario(const Defined& own, const Defined& main) {
  std::vector<std::string> missing;
  for (const std::string& name : StrategiesAlwaysNamed())
    if (!own.contains(name))
      missing.push_back(name);
  std::set<std::string> islands;
  for (int d = 0; d < 5; ++d)
    islands.insert(IslandFor(d, main));
  for (const std::string& island : islands)
    if (!own.contains(island))
      missing.push_back(island);
  return missing;
}

std::string LinesOf(const std::vector<const TPerson*>& distinct, std::string_view eol,
                    std::string_view path) {
  std::string lines;
  for (const TPerson* person : distinct)
    lines += model::DescriptionLine(*person, eol, path);
  return lines;
}

bool HasOwnPersonalities(const Files& files, const std::string& scenario) {
  return files.contains(scenario + "/default/aidata/personalities.txt");
}

// A personalities.txt with a record: a name, then "{", closed by its "}".
bool HasRecord(std::string_view personalities) {
  for (const Record& record : RecordsOf(personalities).records) {
    if (!record.name_text.empty() && record.end != None)
      return true;
  }
  return false;
}

} // namespace

const char* Describe(Outcome outcome) {
  switch (outcome) {
  case Outcome::Completed:
    return "Completed";
  case Outcome::NotFound:
    return "NotFound";
  case Outcome::NoHeadAnchor:
    return "NoHeadAnchor";
  case Outcome::MaleBeforeAnchor:
    return "MaleBeforeAnchor";
  case Outcome::FemaleMissing:
    return "FemaleMissing";
  case Outcome::UnquotedValue:
    return "UnquotedValue";
  case Outcome::MissingValue:
    return "MissingValue";
  case Outcome::BothSpellings:
    return "BothSpellings";
  case Outcome::UnclosedRecord:
    return "UnclosedRecord";
  case Outcome::ScenarioWithoutCivilisation:
    return "ScenarioWithoutCivilisation";
  case Outcome::MissingStrategies:
    return "MissingStrategies";
  case Outcome::ScenarioMissingStrategies:
    return "ScenarioMissingStrategies";
  case Outcome::NoRecord:
    return "NoRecord";
  case Outcome::BackupInTheWay:
    return "BackupInTheWay";
  }
  return "?";
}

namespace model {

std::string FlatRecord(const TPerson& person, std::string_view eol) {
  return WithLineEnds(person.GetPersonalityText(), eol);
}

std::string StrategyLine(std::string_view block, std::string_view strategy, int priority) {
  auto padded = [](std::string text, std::size_t width) {
    if (text.size() < width)
      text.append(width - text.size(), ' ');
    return text;
  };
  return "  " + padded(std::string(block), 25) + "{  Strategy " +
         padded(std::string(strategy), 27) + "Priority " + padded(std::to_string(priority), 5) +
         "}";
}

std::string IslandStrategy(const TPerson& person,
                           const std::set<std::string, std::less<>>& main_strategies) {
  return IslandFor(person.Choice[TPerson::Discovery], main_strategies);
}

std::string NestedRecord(const TPerson& person, std::string_view eol, std::string_view island) {
  const std::string e(eol);
  const int exploration = person.Choice[TPerson::Exploration];
  const bool maximum = person.Choice[TPerson::Expansion] == 1;
  const int discovery = person.Choice[TPerson::Discovery];
  const bool agressive = person.Choice[TPerson::Conquest] == 2;
  const bool chaotic = person.Choice[TPerson::Trustworthiness] == 2;
  const bool evil = person.Choice[TPerson::Alignment] == 2;
  const std::string name = person.GetName();
  auto line = [&](std::string_view block, std::string_view strategy, int priority) {
    return StrategyLine(block, strategy, priority) + e;
  };

  std::string record = e + e + "PERSONALITY_" + name + " {" + e;
  record +=
      "  DefaultStrategy STRATEGY_" + std::string(DiscoveryWord[discovery]) + "_DEFAULT" + e + e;
  record += line("FullAttackStrategy", "STRATEGY_ATTACK", 250);
  record += line("BuildupStrengthStrategy", "STRATEGY_DEFEND", 75);
  record += line("SeigeCitiesStrategy", "STRATEGY_SEIGE", 200) + e;
  record += "  LastStartTurn 75" + e;
  record +=
      line("StartStrategy",
           maximum || exploration == 2 ? "STRATEGY_AGRESSIVE_START" : "STRATEGY_CAREFUL_START",
           200) +
      e;
  if ((discovery == 0 || discovery == 3) && chaotic && evil)
    record += line("NuclearStrikeStrategy", "STRATEGY_LAUNCH_NUKES", 150);
  const char* const nukes[] = {"MINIMAL", "MINIMAL", "AVERAGE", "MAXIMUM", "MAXIMUM"};
  const char* const nuke_blocks[] = {"MinimumNukesStrategy", "LowNukesStrategy",
                                     "AverageNukesStrategy", "MaximumNukesStrategy"};
  for (int i = 0; i < 4; ++i) // agressive ones take the ladder one step up
    record +=
        line(nuke_blocks[i],
             std::string("STRATEGY_") + nukes[i + (agressive && i > 0 ? 1 : 0)] + "_NUKES", 100);
  record += e;
  record += line("ExpansionStrategy", maximum ? "STRATEGY_SETTLE_LARGE" : "STRATEGY_SETTLE_COMPACT",
                 1100);
  const char* const explore[] = {"STRATEGY_EXPLORE_NEAR", "STRATEGY_EXPLORE_FAR",
                                 "STRATEGY_EXPLORE_WIDE"};
  record += line("ExplorationStrategy", explore[exploration], 1000) + e;
  record += "  MaxIslandSize 100" + e;
  record += line("IslandNationStrategy", island, 150) + e;
  record += line("StartLowDefenceStrategy", "STRATEGY_DEFENSE_NONE", 800);
  record += line("StartHighDefenceStrategy", "STRATEGY_DEFENSE_VERY_LOW", 800) + e;
  const char* const ladder[] = {"NONE", "NONE", "VERY_LOW", "LOW", "MEDIUM", "HIGH", "VERY_HIGH"};
  const char* const defence_blocks[] = {"DefenceNoneStrategy", "DefenceVeryLowStrategy",
                                        "DefenceLowStrategy",  "DefenceMediumStrategy",
                                        "DefenceHighStrategy", "DefenceVeryHighStrategy"};
  const bool defends_little = agressive || exploration == 0;
  for (int i = 0; i < 6; ++i) // the others take the ladder one step up after "none"
    record += line(
        defence_blocks[i],
        std::string("STRATEGY_DEFENSE_") + ladder[i + (defends_little || i == 0 ? 0 : 1)], 800);
  record += e;
  record += "  CitiesOverLimit 1" + e;
  record += line("OverCityLimitStrategy", "STRATEGY_TOO_MANY_CITIES", 2000);
  record += line("NoRevolutionStrategy", "STRATEGY_NO_REVOLUTON", 2000) + e;
  for (int trait = 0; trait < TPatternName::TraitCount; ++trait)
    record += std::string("  ") + person.Names->TraitLabel[trait] +
              person.Names->ValueName[trait][person.Choice[trait]] + e;
  record += e + "  StrongGreeting DIP_GREETING_FIRST_FOREIGN_0" + e +
            "  WeakGreeting DIP_GREETING_FIRST_FOREIGN_2" + e + e;
  record += "  ThreatFollowThrough " + TPerson::ThreatText(person.ThreatFollowThrough) + e;
  record += "  Description PERSONALITY_" + name + "_DESCRIPTION" + e + "}";
  return record;
}

std::string DescriptionLine(const TPerson& person, std::string_view eol, std::string_view path) {
  return std::string(eol) + "PERSONALITY_" + person.GetName() + "_DESCRIPTION \"" +
         Label(person.Choice, LanguageOfTable(path)) + "\"";
}

std::optional<std::string> WithoutEarlierRecords(std::string_view rest, const Names& keep,
                                                 Names* met) {
  const Records found = RecordsOf(rest);
  if (!found.closed)
    return std::nullopt;
  std::string kept;
  std::size_t from = 0;
  for (const Record& record : found.records) {
    if (!IsGeneratedRecordName(record.name_text))
      continue;
    met->insert(std::string(record.name_text));
    if (keep.contains(record.name_text))
      continue;
    kept += rest.substr(from, record.white - from);
    from = record.end;
  }
  kept += rest.substr(from);
  return kept;
}

std::string WithoutEarlierLines(std::string_view rest, const Names& keep) {
  std::string kept;
  std::size_t from = 0;
  // Line starts only: the partial line right behind the anchor is none.
  for (std::size_t lf = rest.find('\n'); lf != None;) {
    const std::size_t key = SkipBlanks(rest, lf + 1);
    const bool kept_key = GeneratedDescriptionKeyAt(rest, key) &&
                          keep.contains(rest.substr(key, rest.find('_', key + 12) - key));
    if (!GeneratedDescriptionKeyAt(rest, key) || kept_key) {
      lf = rest.find('\n', lf + 1);
      continue;
    }
    kept += rest.substr(from, key - from);
    lf = rest.find('\n', key);
    from = lf == None ? rest.size() : lf + 1;
  }
  kept += rest.substr(from);
  return kept;
}

bool IsOriginal(const std::string& path, std::string_view content) {
  constexpr std::string_view Prefix = "PERSONALITY_";
  if (path == CivilisationPath) {
    for (std::size_t at = content.find(Prefix); at != None; at = content.find(Prefix, at + 1)) {
      std::size_t end = at + Prefix.size();
      while (end < content.size() && content[end] >= 'A' && content[end] <= 'Z')
        ++end;
      const std::string_view name = content.substr(at + Prefix.size(), end - at - Prefix.size());
      const bool ends = end == content.size() || !(std::isalnum(static_cast<unsigned char>(
                                                      content[end])) || content[end] == '_');
      if (ends && IsGeneratedName(name))
        return false;
    }
    return true;
  }
  if (path == PersonalitiesPath) {
    for (const Record& record : RecordsOf(content).records)
      if (IsGeneratedRecordName(record.name_text))
        return false;
    return true;
  }
  for (std::size_t line = 0; line != None;) {
    if (GeneratedDescriptionKeyAt(content, SkipBlanks(content, line)))
      return false;
    const std::size_t lf = content.find('\n', line);
    line = lf == None ? None : lf + 1;
  }
  return true;
}

std::string BarbariansKey(std::string_view pers) {
  const Head head = HeadOf(pers);
  if (head.open == None)
    return "";
  constexpr std::string_view word = "Description";
  for (std::size_t start : LineStarts(pers)) {
    if (start <= head.open || start >= head.end)
      continue;
    const std::size_t at = SkipBlanks(pers, start);
    const std::size_t after = at + word.size();
    if (pers.substr(at, word.size()) != word || after >= pers.size() || !IsBlank(pers[after]))
      continue;
    return std::string(NameAt(pers, SkipBlanks(pers, after)));
  }
  return "";
}

std::size_t AnchorEnd(std::string_view table, std::string_view key) {
  if (key.empty())
    return None;
  for (std::size_t start : LineStarts(table)) {
    const std::size_t at = SkipBlanks(table, start);
    const std::size_t after = at + key.size();
    if (table.substr(at, key.size()) != key || after >= table.size() || !IsBlank(table[after]))
      continue;
    const std::size_t open = SkipBlanks(table, after);
    if (open >= table.size() || table[open] != '"')
      continue;
    const std::size_t close = table.find_first_of("\"\n", open + 1);
    if (close != None && table[close] == '"')
      return close + 1;
  }
  return None;
}

std::vector<std::string> OtherTables(const Files& files) {
  std::vector<std::string> tables;
  for (const auto& [path, bytes] : files) {
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
      const std::size_t slash = path.find('/', from);
      parts.push_back(path.substr(from, slash == None ? None : slash - from));
      if (slash == None)
        break;
      from = slash + 1;
    }
    const std::size_t n = parts.size();
    if (parts[n - 1] != "gl_str.txt" || n < 4 || parts[n - 2] != "gamedata")
      continue;
    if (n == 4 && parts[0] == "ctp2_data" && parts[1] != "english")
      tables.push_back(path);
    if (n == 6 && parts[0] == "Scenarios" &&
        !HasOwnPersonalities(files, parts[0] + "/" + parts[1] + "/" + parts[2]))
      tables.push_back(path);
  }
  return tables;
}

} // namespace model

Result Model(const Files& old, std::uint32_t seed) {
  RandomSource::Seed(seed);
  Result result;
  result.files = old;
  auto refuse = [&](const Refusal& why) {
    result.outcome = why.outcome;
    result.subject = why.subject;
    return result;
  };

  // The order in which the run meets what it refuses.
  for (const char* path : {CivilisationPath, PersonalitiesPath, EnglishTablePath}) {
    if (!old.contains(path))
      return refuse({Outcome::NotFound, FileName(path)});
  }
  for (const std::string& scenario : ScenarioFolders(old)) {
    if (HasOwnPersonalities(old, scenario) &&
        !old.contains(scenario + "/default/gamedata/civilisation.txt"))
      return refuse({Outcome::ScenarioWithoutCivilisation, scenario});
  }
  if (old.contains(BackupFolder))
    return refuse({Outcome::BackupInTheWay, BackupFolder});
  result.files.try_emplace(LockPath);
  const std::string& civ = old.at(CivilisationPath);
  const std::string& pers = old.at(PersonalitiesPath);
  std::vector<LineKey> keys = LineKeys(civ);
  const Spelling spelling = SpellingOf(keys);
  if (spelling == Spelling::Both)
    return refuse({Outcome::BothSpellings, ""});
  if (!HasRecord(pers))
    return refuse({Outcome::NoRecord, ""});
  OriginalLeaders original(civ);
  EditionLeaders edition(civ, std::move(keys));
  const bool edition_spelling = spelling == Spelling::Edition;
  if (std::optional<Refusal> why = edition_spelling ? edition.CheckHead() : original.CheckHead())
    return refuse(*why);
  const Head head = HeadOf(pers);

  Defined main_strategies;
  if (head.nested) {
    if (!old.contains(StrategiesPath))
      return refuse({Outcome::MissingStrategies, FileName(StrategiesPath)});
    main_strategies = DefinedStrategies(old.at(StrategiesPath));
    if (const auto missing = MissingFromMain(main_strategies); !missing.empty())
      return refuse({Outcome::MissingStrategies, Joined(missing)});
    for (const std::string& scenario : ScenarioFolders(old)) {
      const std::string own = scenario + "/default/aidata/strategies.txt";
      if (HasOwnPersonalities(old, scenario) || !old.contains(own))
        continue;
      if (!MissingFromScenario(DefinedStrategies(old.at(own)), main_strategies).empty())
        return refuse({Outcome::ScenarioMissingStrategies, scenario});
    }
  }

  Leaders leaders;
  if (std::optional<Refusal> why =
          edition_spelling ? edition.Entries(leaders) : original.Entries(leaders))
    return refuse(*why);
  std::vector<const TPerson*> distinct;
  model::Names fresh;
  for (const TPerson& person : leaders.people) {
    bool seen = false;
    for (const TPerson* earlier : distinct)
      seen = seen || TPerson::SameTraits(*earlier, person);
    if (!seen) {
      distinct.push_back(&person);
      fresh.insert("PERSONALITY_" + person.GetName());
    }
  }
  // Until the last file is replaced the game loads some new files with some old ones: the
  // records the old civilisation.txt names stay in personalities.txt, and the descriptions of
  // every record of the old personalities.txt in the tables, unless a new one takes the name.
  model::Names named_records;
  for (const std::string& name : GeneratedNamed(civ))
    if (!fresh.contains(name))
      named_records.insert(name);
  model::Names old_records;
  const std::optional<std::string> rest = model::WithoutEarlierRecords(
      std::string_view(pers).substr(head.end), named_records, &old_records);
  if (!rest)
    return refuse({Outcome::UnclosedRecord, ""});
  model::Names described;
  for (const std::string& name : old_records)
    if (!fresh.contains(name))
      described.insert(name);
  result.generated = static_cast<int>(leaders.people.size());
  result.distinct = static_cast<int>(distinct.size());

  Files& now = result.files;
  now[CivilisationPath] = leaders.civilisation;
  const std::string pers_eol = LineEndOf(pers);
  std::string records;
  for (const TPerson* person : distinct)
    records += head.nested ? model::NestedRecord(*person, pers_eol,
                                                 model::IslandStrategy(*person, main_strategies))
                           : model::FlatRecord(*person, pers_eol);
  now[PersonalitiesPath] = pers.substr(0, head.end) + records + *rest;

  const std::string& english = old.at(EnglishTablePath);
  const std::size_t anchor = english.find(EnglishAnchor);
  const std::string english_lines = LinesOf(distinct, LineEndOf(english), EnglishTablePath);
  now[EnglishTablePath] =
      anchor == None
          ? english + english_lines
          : english.substr(0, anchor + EnglishAnchor.size()) + english_lines +
                model::WithoutEarlierLines(
                    std::string_view(english).substr(anchor + EnglishAnchor.size()), described);

  result.written = {EnglishTablePath};

  const std::string key = model::BarbariansKey(pers);
  for (const std::string& path : model::OtherTables(old)) {
    const std::string& table = old.at(path);
    const std::size_t end = model::AnchorEnd(table, key);
    if (end == None)
      continue;
    now[path] = table.substr(0, end) + LinesOf(distinct, LineEndOf(table), path) +
                model::WithoutEarlierLines(std::string_view(table).substr(end), described);
    result.written.push_back(path);
  }
  // What is named goes before what names it.
  result.written.push_back(PersonalitiesPath);
  result.written.push_back(CivilisationPath);

  // The originals among the files replaced, each kept as it is now; the folders the copies need
  // must not be files.
  for (const std::string& path : result.written) {
    const std::string copy = BackupOf(path);
    for (std::size_t slash = copy.find('/'); slash != std::string::npos;
         slash = copy.find('/', slash + 1)) {
      if (old.contains(copy.substr(0, slash))) {
        Result refused = refuse({Outcome::BackupInTheWay, copy.substr(0, slash)});
        refused.files = old;
        refused.files.try_emplace(LockPath);
        refused.written.clear();
        return refused;
      }
    }
  }
  for (const std::string& path : result.written) {
    if (model::IsOriginal(path, old.at(path)))
      now[BackupOf(path)] = old.at(path);
  }
  return result;
}

Files Restored(const Files& old, const Result& run) {
  Files restored = run.files;
  for (const std::string& path : run.written)
    restored[path] = old.at(path);
  return restored;
}

} // namespace installation
