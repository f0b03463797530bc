#include "Labels.h"

#include <algorithm>
#include <vector>

namespace installation {
namespace {

const char* const Languages[] = {"english", "german", "french", "italian", "spanish"};

// One row per word, one column per language, in the order of Languages.
enum Row {
  Withdrawn,      // Exploration Minimal
  Explorer,       // Exploration Wide
  Expansive,      // Expansion Maximum, with a conquest noun
  ExpansiveAlone, // Expansion Maximum, Conquest Neutral
  Pacifist,       // Conquest Passive
  Aggressor,      // Conquest Agressive
  Responsible,    // Trustworthiness Lawful
  Untrustworthy,  // Trustworthiness Chaotic
  Altruist,       // Alignment Good
  Person,         // Alignment Neutral
  Egoist,         // Alignment Evil
  OrdinaryPerson, // both Neutral
};
const char* const Words[][5] = {
    {"Withdrawn", "Einzelg\xE4nger", "solitaire", "solitario", "solitario"},
    {"Explorer", "Entdecker", "explorateur", "esploratore", "explorador"},
    {"Expansive", "expansiver", "expansionniste", "espansionista", "expansionista"},
    {"Expansive", "Expansionist", "expansionniste", "espansionista", "expansionista"},
    {"Pacifist", "Pazifist", "pacifiste", "pacifista", "pacifista"},
    {"Aggressor", "Aggressor", "agresseur", "aggressore", "agresor"},
    {"Responsible", "verl\xE4sslicher", "responsable", "responsabile", "responsable"},
    {"Untrustworthy", "unzuverl\xE4ssiger", "peu fiable", "inaffidabile", "poco fiable"},
    {"Altruist", "Altruist", "altruiste", "altruista", "altruista"},
    {"Person", "Mensch", "personne", "persona", "persona"},
    {"Egoist", "Egoist", "\xE9go\xEFste", "egoista", "ego\xEDsta"},
    {"Ordinary Person", "gew\xF6hnlicher Mensch", "personne ordinaire", "persona comune",
     "persona corriente"},
};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

std::string LanguageOfTable(std::string_view path) {
  std::vector<std::string_view> folders;
  for (std::size_t from = 0; from <= path.size();) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    folders.push_back(path.substr(from, slash - from));
    from = slash + 1;
  }
  if (folders.size() < 3 || folders[folders.size() - 2] != "gamedata")
    return "english";
  std::string folder(folders[folders.size() - 3]);
  for (char& c : folder)
    c = Lower(c);
  for (const char* language : Languages)
    if (folder == language)
      return folder;
  return "english";
}

std::string Label(const int (&choice)[6], std::string_view language) {
  std::size_t column = 0;
  while (Languages[column] != language)
    ++column;
  const auto word = [column](Row row) { return std::string(Words[row][column]); };
  // English and German put the adjective before its noun, the others behind it.
  const bool before = column < 2;
  const auto with = [before](const std::string& adjective, const std::string& noun) {
    return before ? adjective + " " + noun : noun + " " + adjective;
  };
  const int exploration = choice[0], expansion = choice[1], conquest = choice[3],
            trustworthiness = choice[4], alignment = choice[5];

  std::vector<std::string> parts;
  if (exploration != 1)
    parts.push_back(word(exploration == 0 ? Withdrawn : Explorer));
  if (conquest != 1) {
    const std::string noun = word(conquest == 0 ? Pacifist : Aggressor);
    parts.push_back(expansion == 1 ? with(word(Expansive), noun) : noun);
  } else if (expansion == 1) {
    parts.push_back(word(ExpansiveAlone));
  }
  if (trustworthiness == 1 && alignment == 1) {
    parts.push_back(word(OrdinaryPerson));
  } else {
    const std::string noun = word(alignment == 0 ? Altruist : alignment == 1 ? Person : Egoist);
    parts.push_back(trustworthiness == 1
                        ? noun
                        : with(word(trustworthiness == 0 ? Responsible : Untrustworthy), noun));
  }

  std::string label;
  for (const std::string& part : parts)
    label += (label.empty() ? "" : ", ") + part;
  if (label[0] == '\xE9')
    label[0] = '\xC9';
  else if (label[0] >= 'a' && label[0] <= 'z')
    label[0] = static_cast<char>(label[0] - ('a' - 'A'));
  return label;
}

} // namespace installation
