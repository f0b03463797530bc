// The label the game shows as a leader's personality on its Intelligence and diplomacy screens:
// the traits in a few words of the table's language, joined by a comma and a blank.

#include "personality/TPerson.h"

namespace {

// The words of one language; a null word is a trait value that the label does not mention.
struct Words {
  const char* exploration[3];     // Minimal, Medium, Wide
  const char* expansive;          // Expansion Maximum beside a conquest noun
  const char* expansive_alone;    // Expansion Maximum without one
  const char* conquest[3];        // Passive, Neutral, Agressive
  const char* trustworthiness[3]; // Lawful, Neutral, Chaotic
  const char* alignment[3];       // Good, Neutral, Evil
  const char* ordinary;           // Trustworthiness and Alignment both Neutral
  bool adjective_first;           // else the adjective follows its noun
};

// Windows-1252, the encoding of the game's own tables in these languages.
constexpr Words ByLanguage[LanguageCount] = {
    {{"Withdrawn", nullptr, "Explorer"},
     "Expansive",
     "Expansive",
     {"Pacifist", nullptr, "Aggressor"},
     {"Responsible", nullptr, "Untrustworthy"},
     {"Altruist", "Person", "Egoist"},
     "Ordinary Person",
     true},
    {{"Einzelg\xE4nger", nullptr, "Entdecker"},
     "expansiver",
     "Expansionist",
     {"Pazifist", nullptr, "Aggressor"},
     {"verl\xE4sslicher", nullptr, "unzuverl\xE4ssiger"},
     {"Altruist", "Mensch", "Egoist"},
     "gew\xF6hnlicher Mensch",
     true},
    {{"solitaire", nullptr, "explorateur"},
     "expansionniste",
     "expansionniste",
     {"pacifiste", nullptr, "agresseur"},
     {"responsable", nullptr, "peu fiable"},
     {"altruiste", "personne", "\xE9go\xEFste"},
     "personne ordinaire",
     false},
    {{"solitario", nullptr, "esploratore"},
     "espansionista",
     "espansionista",
     {"pacifista", nullptr, "aggressore"},
     {"responsabile", nullptr, "inaffidabile"},
     {"altruista", "persona", "egoista"},
     "persona comune",
     false},
    {{"solitario", nullptr, "explorador"},
     "expansionista",
     "expansionista",
     {"pacifista", nullptr, "agresor"},
     {"responsable", nullptr, "poco fiable"},
     {"altruista", "persona", "ego\xEDsta"},
     "persona corriente",
     false},
};

std::string Phrase(const char* adjective, const char* noun, bool adjective_first) {
  if (!adjective)
    return noun;
  return adjective_first ? std::string(adjective) + " " + noun
                         : std::string(noun) + " " + adjective;
}

// Only a plain lower-case letter or the French e acute (E9) can begin a label in lower case;
// the mapping must not follow the user's locale.
void CapitaliseFirst(std::string& label) {
  char& first = label.front();
  if (first >= 'a' && first <= 'z')
    first = static_cast<char>(first - 'a' + 'A');
  else if (first == '\xE9')
    first = '\xC9';
}

} // namespace

std::string TPerson::GetDescription(Language language) const {
  const Words& words = ByLanguage[static_cast<int>(language)];
  std::string label;
  const auto add = [&label](const std::string& part) {
    if (!label.empty())
      label += ", ";
    label += part;
  };

  if (const char* exploration = words.exploration[Choice[Exploration]])
    add(exploration);
  const bool maximum = Choice[Expansion] == 1;
  if (const char* conquest = words.conquest[Choice[Conquest]])
    add(Phrase(maximum ? words.expansive : nullptr, conquest, words.adjective_first));
  else if (maximum)
    add(words.expansive_alone);
  const int trustworthiness = Choice[Trustworthiness], alignment = Choice[Alignment];
  add(trustworthiness == 1 && alignment == 1
          ? words.ordinary
          : Phrase(words.trustworthiness[trustworthiness], words.alignment[alignment],
                   words.adjective_first));
  CapitaliseFirst(label);
  return label;
}
