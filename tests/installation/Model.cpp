#include "Model.h"

#include "GameView.h"
#include "Names.h"
#include "Syntax.h"

#include "personality/RandomSource.h"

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

std::string LinesOf(const std::vector<const TPerson*>& distinct, std::string_view eol) {
  std::string lines;
  for (const TPerson* person : distinct)
    lines += model::DescriptionLine(*person, eol);
  return lines;
}

bool HasOwnPersonalities(const Files& files, const std::string& scenario) {
  return files.contains(scenario + "/default/aidata/personalities.txt");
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
  }
  return "?";
}

namespace model {

std::string FlatRecord(const TPerson& person, std::string_view eol) {
  return WithLineEnds(person.GetPersonalityText(), eol);
}

std::string DescriptionLine(const TPerson& person, std::string_view eol) {
  return std::string(eol) + "PERSONALITY_" + person.GetName() + "_DESCRIPTION \"" +
         person.GetDescription() + "\"";
}

std::optional<std::string> WithoutEarlierRecords(std::string_view rest) {
  const Records found = RecordsOf(rest);
  if (!found.closed)
    return std::nullopt;
  std::string kept;
  std::size_t from = 0;
  for (const Record& record : found.records) {
    if (!IsGeneratedRecordName(record.name_text))
      continue;
    kept += rest.substr(from, record.white - from);
    from = record.end;
  }
  kept += rest.substr(from);
  return kept;
}

std::string WithoutEarlierLines(std::string_view rest) {
  std::string kept;
  std::size_t from = 0;
  // Line starts only: the partial line right behind the anchor is none.
  for (std::size_t lf = rest.find('\n'); lf != None;) {
    const std::size_t key = SkipBlanks(rest, lf + 1);
    if (!GeneratedDescriptionKeyAt(rest, key)) {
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
  const std::string& civ = old.at(CivilisationPath);
  const std::string& pers = old.at(PersonalitiesPath);
  OriginalLeaders original(civ);
  Leaders leaders;
  if (std::optional<Refusal> why = original.CheckHead())
    return refuse(*why);
  const Head head = HeadOf(pers);
  if (std::optional<Refusal> why = original.Entries(leaders))
    return refuse(*why);
  const std::optional<std::string> rest =
      model::WithoutEarlierRecords(std::string_view(pers).substr(head.end));
  if (!rest)
    return refuse({Outcome::UnclosedRecord, ""});

  std::vector<const TPerson*> distinct;
  for (const TPerson& person : leaders.people) {
    bool seen = false;
    for (const TPerson* earlier : distinct)
      seen = seen || TPerson::SameTraits(*earlier, person);
    if (!seen)
      distinct.push_back(&person);
  }
  result.generated = static_cast<int>(leaders.people.size());
  result.distinct = static_cast<int>(distinct.size());

  Files& now = result.files;
  now[CivilisationPath] = leaders.civilisation;
  const std::string pers_eol = LineEndOf(pers);
  std::string records;
  for (const TPerson* person : distinct)
    records += model::FlatRecord(*person, pers_eol);
  now[PersonalitiesPath] = pers.substr(0, head.end) + records + *rest;

  const std::string& english = old.at(EnglishTablePath);
  const std::size_t anchor = english.find(EnglishAnchor);
  const std::string english_lines = LinesOf(distinct, LineEndOf(english));
  now[EnglishTablePath] =
      anchor == None ? english + english_lines
                     : english.substr(0, anchor + EnglishAnchor.size()) + english_lines +
                           model::WithoutEarlierLines(
                               std::string_view(english).substr(anchor + EnglishAnchor.size()));

  const std::string key = model::BarbariansKey(pers);
  for (const std::string& path : model::OtherTables(old)) {
    const std::string& table = old.at(path);
    const std::size_t end = model::AnchorEnd(table, key);
    if (end == None)
      continue;
    now[path] = table.substr(0, end) + LinesOf(distinct, LineEndOf(table)) +
                model::WithoutEarlierLines(std::string_view(table).substr(end));
  }
  return result;
}

} // namespace installation
