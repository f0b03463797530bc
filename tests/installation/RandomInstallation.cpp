#include "RandomInstallation.h"

#include "Model.h"
#include "Names.h"

#include <iterator>

namespace installation {
namespace {

const char* const OwnNames[] = {"HORDE", "SCHOLAR", "MERCHANT", "WARLORD", "PILGRIM"};

const std::vector<std::string>& AllGenerated() {
  static const std::vector<std::string> names(GeneratedNames().begin(), GeneratedNames().end());
  return names;
}

} // namespace

RandomInstallation::RandomInstallation(std::uint64_t seed, Variety variety)
    : variety_(variety), pick_(seed), folders_(~seed) {}

bool RandomInstallation::Chance(int percent) {
  return Below(100) < percent;
}

int RandomInstallation::Below(int n) {
  return static_cast<int>(pick_() % static_cast<std::uint64_t>(n));
}

std::string RandomInstallation::Eol() {
  return Chance(12) ? "\n" : "\r\n";
}

std::string RandomInstallation::GeneratedName() {
  return AllGenerated()[static_cast<std::size_t>(Below(static_cast<int>(AllGenerated().size())))];
}

// A name that a careless reading would take for a generated one.
std::string RandomInstallation::LookalikeName() {
  const std::string name = GeneratedName();
  // Only whole games hold a generated name inside a longer one.
  switch (Below(variety_ == Variety::WholeGame ? 4 : 3)) {
  case 0:
    return name + "X";
  case 1:
    return name.substr(0, name.size() - 4);
  case 2:
    return "OLD" + name;
  default:
    return name + "_OLD";
  }
}

std::string RandomInstallation::PersonalityValue() {
  const int roll = tidy_ ? 0 : Below(100);
  if (roll < 74)
    return std::string("PERSONALITY_") + OneOf(OwnNames);
  if (roll < 82)
    return variety_ == Variety::WholeGame ? "PERSONALITY_" + GeneratedName() : "PERSONALITY_HORDE";
  if (roll < 88)
    return "PERSONALITY_" + LookalikeName();
  if (roll < 94)
    return "";
  return "PERSONALITY_GONE";
}

std::string RandomInstallation::OriginalEntry(const char* key, const std::string& eol) {
  // Mostly the one blank the game writes; the rest is what hand editing leaves.
  static const char* const gaps[] = {" ", " ", " ", " ", "\t", "  ", " \t", ""};
  std::string entry = std::string("\t") + key + OneOf(gaps);
  if (Chance(2)) // not quoted on the key's line
    return entry + (Chance(50) ? "PERSONALITY_BARE" : "\"PERSONALITY_OPEN") + eol;
  return entry + "\"" + PersonalityValue() + "\"" + eol;
}

std::string RandomInstallation::Civilisation(const std::string& eol) {
  const int records = Below(8);
  std::string civ = "\t##\tcivilisation.txt\t" + eol + std::to_string(records) + eol;
  if (Chance(20))
    civ += "# CIV_CITY_STYLE from 0 to 3" + eol;
  civ += eol;
  for (int r = 0; r < records; ++r) {
    civ += "CIV_" + std::to_string(r) + "\t#" + std::to_string(r + 1) + eol + "{" + eol;
    civ += "\tCIV_LEADER_NAME LEADER_" + std::to_string(r) + eol;
    if (r == 0 && Chance(94))
      civ += "\tCIV_PERSONALITY_MALE \"PERSONALITY_HORDE\"" + eol;
    else if (Chance(97))
      civ += OriginalEntry("CIV_PERSONALITY_MALE", eol);
    if (r == 0 && Chance(94))
      civ += "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_HORDE\"" + eol;
    else if (Chance(96))
      civ += OriginalEntry("CIV_PERSONALITY_FEMALE", eol);
    if (Chance(5))
      civ += "\tCIV_PERSONALITY_DESCRIPTION PERSONALITY_DESCRIPTION_X" + eol;
    if (Chance(2))
      civ += "\t# CIV_PERSONALITY_FEMALE \"PERSONALITY_COMMENTED\"" + eol;
    civ += "\tCIV_CITY_NAME CITY_" + std::to_string(r) + eol + "}" + eol + eol;
  }
  if (Chance(8)) // the file ends without a line end
    civ.resize(civ.size() - eol.size());
  return civ;
}

std::string RandomInstallation::EditionEntry(const char* key, const std::string& eol) {
  static const char* const gaps[] = {"\t\t", "\t\t", "\t", " ", "  ", "\t \t"};
  std::string entry = std::string("\t") + key + OneOf(gaps);
  if (Chance(2)) { // no value on the key's line
    static const char* const missing[] = {"", "# a comment only", "\"PERSONALITY_OPEN", " \t"};
    return entry + OneOf(missing) + eol;
  }
  const std::string value = PersonalityValue();
  if (value.empty() || Chance(10))
    entry += "\"" + value + "\"";
  else
    entry += value;
  if (Chance(10))
    entry += Chance(50) ? " # a comment" : "#comment";
  return entry + eol;
}

std::string RandomInstallation::EditionCivilisation(const std::string& eol) {
  std::string civ = "#----" + eol + "# PersonalityMale and PersonalityFemale name records." + eol;
  if (Chance(50))
    civ += "# CIV_PERSONALITY_MALE \"PERSONALITY_OLD\" was the old spelling." + eol;
  civ += eol;
  const int records = Below(8);
  for (int r = 0; r < records; ++r) {
    civ += "CIV_" + std::to_string(r) + "\t#" + std::to_string(r + 1) + eol + "{" + eol;
    civ += "\tLeaderNameMale\t\tLEADER_" + std::to_string(r) + eol;
    if (r == 0 && Chance(94))
      civ += "\tPersonalityMale\t\tPERSONALITY_HORDE" + eol;
    else if (Chance(97))
      civ += EditionEntry("PersonalityMale", eol);
    if (r == 0 && Chance(94))
      civ += "\tPersonalityFemale\tPERSONALITY_HORDE" + eol;
    else if (Chance(96))
      civ += EditionEntry("PersonalityFemale", eol);
    if (Chance(3)) // a second female entry: only the first after a male one counts
      civ += EditionEntry("PersonalityFemale", eol);
    if (Chance(3))
      civ += "\t# PersonalityMale PERSONALITY_COMMENTED" + eol;
    if (Chance(2))
      civ += "\tPersonalityMale:\tPERSONALITY_NOT_A_KEY" + eol;
    if (Chance(1)) // the old spelling too: refused
      civ += "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_HORDE\"" + eol;
    civ +=
        "\tPersonalityDescription\tPERSONALITY_DESCRIPTION_" + std::to_string(r) + eol + "}" + eol;
  }
  if (Chance(8))
    civ.resize(civ.size() - eol.size());
  return civ;
}

std::string RandomInstallation::OwnRecord(const std::string& name, const std::string& eol) {
  std::string record = eol + "PERSONALITY_" + name + (Chance(70) ? " {" : "{") + eol;
  if (nested_) {
    record += "  DefaultStrategy STRATEGY_MILITARIST_DEFAULT" + eol;
    if (Chance(20))
      record += "  // a comment with { braces }" + eol;
    record +=
        "  FullAttackStrategy       {  Strategy STRATEGY_ATTACK            Priority 250  }" + eol;
    if (Chance(50))
      record += "  LastStartTurn 75 // the last turn" + eol +
                "  StartStrategy            {  Strategy STRATEGY_CAREFUL_START     Priority 200  "
                "}" +
                eol;
  }
  record += "  Exploration: Wide" + eol;
  if (tidy_ || Chance(95))
    record += "  Description PERSONALITY_" + name + "_DESCRIPTION" + eol;
  return record + "}" + eol;
}

std::string RandomInstallation::EarlierRecord(const std::string& eol) {
  const std::string name = "PERSONALITY_" + GeneratedName();
  if (Chance(50))
    return eol + eol + name + "{" + eol + "  Exploration: Wide" + eol + "  Description " + name +
           "_DESCRIPTION" + eol + "}";
  return eol + eol + (Chance(50) ? "  " : "") + name + " {" + eol +
         "  FullAttackStrategy       {  Strategy STRATEGY_ATTACK            Priority 250  }" + eol +
         "  Description " + name + "_DESCRIPTION" + eol + "}";
}

std::string RandomInstallation::Personalities(const std::string& eol) {
  if (Chance(3))
    return "";
  std::string pers = "# 3" + eol;
  if (Chance(50))
    pers += "// the barbarians first" + eol;
  if (Chance(8))
    pers += "// { a brace in a comment" + eol;
  if (Chance(4))
    pers += "# } and another" + eol;
  if (Chance(3)) // no "}" at all
    return pers + "PERSONALITY_HORDE {" + eol + "  Exploration: Wide" + eol;
  pers += OwnRecord("HORDE", eol);
  if (tidy_) {
    for (const char* name : OwnNames)
      pers += OwnRecord(name, eol);
  }
  const bool whole_game = variety_ == Variety::WholeGame;
  for (int i = Below(6); i > 0; --i) {
    const int roll = Below(100);
    if (roll < 45)
      pers += OwnRecord(OneOf(OwnNames), eol);
    else if (roll < 65 && whole_game)
      pers += EarlierRecord(eol);
    else if (roll < 78)
      pers += OwnRecord(LookalikeName(), eol);
    else if (roll < 90)
      pers += std::string(Chance(50) ? "// the next { is" : "# closing } here") + eol;
    else if (roll < 94)
      pers += "}" + eol;
    else
      pers += OwnRecord(OneOf(OwnNames), eol);
  }
  if (Chance(3)) // a record whose braces never close
    pers += eol + "PERSONALITY_" + (whole_game && Chance(50) ? GeneratedName() : "OPEN") + " {" +
            eol + "  Exploration: Wide" + eol;
  if (Chance(10) && pers.ends_with(eol))
    pers.resize(pers.size() - eol.size());
  return pers;
}

std::string RandomInstallation::Strategies(const std::string& eol) {
  std::vector<std::string> names = StrategiesAlwaysNamed();
  // Mostly the edition's since 2009 (every island strategy), else the earlier community data
  // (the generic one only) or a mixture.
  const int roll = Below(100);
  if (roll < 85 || Chance(50))
    names.push_back(GenericIslandStrategy);
  if (roll < 60 || roll >= 85) {
    for (const std::string& island : IslandStrategies())
      if (Chance(90))
        names.push_back(island);
  }
  if (Chance(5)) // one the run may name is missing
    names.erase(names.begin() + Below(static_cast<int>(names.size())));
  std::string text = "//" + eol + "// strategies" + eol + "//" + eol + "# 32" + eol;
  for (const std::string& name : names) {
    text += (Chance(5) ? "  " : "") + name + (Chance(90) ? " {" : "{") + eol;
    if (Chance(30))
      text += "\tGoalElement { Goal GOAL_DEFEND Priority 500 } // { in a comment" + eol;
    text += "\tOffensiveUnitsPercent 0.30" + eol + "}" + eol + eol;
  }
  return text;
}

std::string RandomInstallation::Table(bool english, const std::string& eol) {
  const bool whole_game = variety_ == Variety::WholeGame;
  std::string table = "TITLE\t\t\"A Game\"" + eol;
  if (Chance(10))
    table += "PERSONALITY_BEFORE_ANCHOR\t\"stays\"" + eol;
  if (tidy_) {
    for (const char* name : OwnNames)
      table += std::string("PERSONALITY_") + name + "_DESCRIPTION\t\t\"Own\"" + eol;
  }
  if (english) {
    if (Chance(92))
      table += "PERSONALITY_HORDE_DESCRIPTION\t\t\"Raider and Murderer\"" + eol;
  } else {
    if (Chance(5))
      table += "PERSONALITY_HORDE_DESCRIPTIONS\t\"not the key\"" + eol;
    static const char* const gaps[] = {"\t\t", " ", "\t", "\t \t"};
    if (Chance(88))
      table += std::string(Chance(15) ? "  " : "") + "PERSONALITY_HORDE_DESCRIPTION" + OneOf(gaps) +
               "\"Pl\xFCnderer\"" + (Chance(10) ? " // tail" : "") + eol;
  }
  for (int i = Below(7); i > 0; --i) {
    switch (Below(8)) {
    case 0:
    case 1:
      table += std::string("PERSONALITY_") + OneOf(OwnNames) + "_DESCRIPTION\t\t\"Own\"" + eol;
      break;
    case 2:
      if (whole_game)
        table += "PERSONALITY_" + GeneratedName() + "_DESCRIPTION \"Earlier\"" + eol;
      break;
    case 3:
      if (whole_game)
        table += "\t PERSONALITY_" + GeneratedName() + "_DESCRIPTION\t\"Indented\"" + eol;
      break;
    case 4:
      table += "PERSONALITY_" + LookalikeName() + "_DESCRIPTION \"Lookalike\"" + eol;
      break;
    case 5:
      table += "NOTE\t\"see PERSONALITY_" + (whole_game ? GeneratedName() : LookalikeName()) +
               "_DESCRIPTION\"" + eol;
      break;
    case 6:
      table += eol;
      break;
    default:
      table += "ADVANCE_" + std::to_string(i) + "\t\"Advance\"" + eol;
      break;
    }
  }
  if (Chance(15))
    table += whole_game && Chance(50) ? "PERSONALITY_" + GeneratedName() + "_DESCRIPTION \"Last\""
                                      : std::string("PERSONALITY_LAST_WITHOUT_LINE_END\t\"Old\"");
  else if (Chance(8))
    table += "Murderer\"" + eol; // a second English anchor: only the first counts
  return table;
}

void RandomInstallation::Scenarios(Files& files) {
  static const char* const names[] = {"NILE", "MARCHES", "HARBOUR"};
  for (int i = Chance(55) ? 0 : 1 + Below(2); i > 0; --i) {
    const std::string folder =
        std::string("Scenarios/") + OneOf(names) + "/scen000" + std::to_string(Below(2)) + "/";
    const std::string eol = Eol();
    const bool own = Chance(30);
    if (own) {
      files[folder + "default/aidata/personalities.txt"] =
          "# 2" + eol + OwnRecord("SEAFARER", eol) + OwnRecord(OneOf(OwnNames), eol);
      if (Chance(90))
        files[folder + "default/gamedata/civilisation.txt"] = Civilisation(eol);
    } else if (Chance(50)) {
      files[folder + "default/gamedata/civilisation.txt"] =
          Chance(50) ? Civilisation(eol) : EditionCivilisation(eol);
    }
    if (Chance(25)) // read when the main personalities are nested
      files[folder + "default/aidata/strategies.txt"] =
          Chance(80) && files.contains(StrategiesPath) ? files.at(StrategiesPath) : Strategies(eol);
    // Each language in one spelling only: on Windows two would be one folder.
    static const char* const others[] = {"german", "french", "Italian"};
    for (const char* language : {"english", LanguageOf(others), "default"}) {
      if (Chance(40))
        files[folder + language + "/gamedata/gl_str.txt"] = Table(false, Eol());
    }
  }
}

Files RandomInstallation::Next() {
  tidy_ = Chance(50);
  // The original layout, the edition's, or the 2004 mixture (the original civilisation.txt
  // and nested personality records).
  const int layout = variety_ == Variety::ThreeFiles ? 0 : Below(100);
  const bool edition = layout >= 45 && layout < 80;
  nested_ = layout >= 45 && (!edition || Chance(90));
  Files files;
  const std::string eol = edition ? (Chance(15) ? "\r\n" : "\n") : Eol();
  files[CivilisationPath] = edition ? EditionCivilisation(eol) : Civilisation(eol);
  files[PersonalitiesPath] = Personalities(Chance(85) ? eol : Eol());
  if (nested_ && Chance(95))
    files[StrategiesPath] = Strategies(eol);
  files[EnglishTablePath] = Table(true, Chance(85) ? eol : Eol());
  if (Chance(2)) {
    static const char* const main[] = {CivilisationPath, PersonalitiesPath, EnglishTablePath};
    files.erase(OneOf(main));
  }
  if (variety_ == Variety::ThreeFiles)
    return files;

  // The languages described in words of their own, any case, and one described in English.
  static const char* const others[] = {"italian", "French", "spanish", "czech"};
  for (const char* language : {"german", LanguageOf(others), "default"}) {
    if (Chance(35))
      files[std::string("ctp2_data/") + language + "/gamedata/gl_str.txt"] =
          Table(false, Chance(70) ? eol : Eol());
  }
  Scenarios(files);
  if (Chance(15))
    files["ctp2_data/default/gamedata/Units.txt"] = "UNIT_SETTLER {" + eol + "}" + eol;
  // Earlier runs: what the model makes of it, once or twice.
  for (int runs = Chance(30) ? 1 + Below(2) : 0; runs > 0; --runs) {
    Result earlier = Model(files, static_cast<std::uint32_t>(pick_()));
    if (earlier.outcome == Outcome::Completed)
      files = std::move(earlier.files);
  }
  return files;
}

} // namespace installation
