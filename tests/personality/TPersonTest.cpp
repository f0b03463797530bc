#include "personality/TPerson.h"
#include "personality/RandomSource.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A record with the given choices; the constructor's draws are overwritten.
TPerson WithChoices(std::initializer_list<int> choices, float threat = 0.5f) {
  TPerson person;
  int trait = 0;
  for (int choice : choices)
    person.Choice[trait++] = choice;
  person.ThreatFollowThrough = threat;
  return person;
}

std::string FifteenDigits(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", static_cast<double>(value));
  return text;
}

const char* const kWorkedBlock =
    "\r\n\r\n"
    "PERSONALITY_MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL{\r\n"
    "  Exploration: Medium\r\n"
    "  Expansion: Maximum\r\n"
    "  Discovery: Scientist\r\n"
    "  Conquest: Neutral\r\n"
    "  Trustworthiness: Lawful\r\n"
    "  Alignment: Neutral\r\n"
    "\r\n"
    "  StrongGreeting DIP_GREETING_FIRST_FOREIGN_0\r\n"
    "  WeakGreeting DIP_GREETING_FIRST_FOREIGN_2\r\n"
    "\r\n"
    "  ThreatFollowThrough 0.76\r\n"
    "  Description "
    "PERSONALITY_MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL_DESCRIPTION\r\n"
    "}";

} // namespace

TEST(TPerson, WorkedPersonalityAfterSeed12345) {
  RandomSource::Seed(12345);
  TPerson person;
  const int expected[6] = {1, 1, 3, 1, 0, 1};
  for (int trait = 0; trait < 6; ++trait)
    EXPECT_EQ(person.Choice[trait], expected[trait]) << "trait " << trait;
  EXPECT_EQ(person.GetName(), "MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL");
  EXPECT_EQ(FifteenDigits(person.ThreatFollowThrough), "0.766362845897675");
  EXPECT_EQ(person.GetDescription(Language::English), "Expansive, Responsible Person");

  const std::string block = person.GetPersonalityText();
  EXPECT_EQ(block.size(), 407u);
  EXPECT_EQ(block, kWorkedBlock);
}

TEST(TPerson, ConstructionTakesSixDraw31ThenOneDraw15) {
  RandomSource::Seed(99);
  TPerson person;
  const std::uint32_t low = RandomSource::LowWord(), high = RandomSource::HighWord();

  RandomSource::Seed(99);
  for (int i = 0; i < 6; ++i)
    RandomSource::Draw31();
  const std::int32_t threatDraw = RandomSource::Draw15();
  EXPECT_EQ(RandomSource::LowWord(), low);
  EXPECT_EQ(RandomSource::HighWord(), high);
  EXPECT_EQ(person.ThreatFollowThrough, TPerson::ThreatFromDraw(threatDraw));
}

TEST(TPerson, TextsDrawNothingAndRepeat) {
  RandomSource::Seed(5);
  TPerson person;
  const std::uint32_t low = RandomSource::LowWord(), high = RandomSource::HighWord();
  const std::string name = person.GetName(), block = person.GetPersonalityText(),
                    label = person.GetDescription(Language::French);
  EXPECT_EQ(person.GetName(), name);
  EXPECT_EQ(person.GetPersonalityText(), block);
  EXPECT_EQ(person.GetDescription(Language::French), label);
  EXPECT_EQ(RandomSource::LowWord(), low);
  EXPECT_EQ(RandomSource::HighWord(), high);
}

TEST(TPerson, ChoicesStayInRange) {
  RandomSource::Seed(2024);
  for (int i = 0; i < 2000; ++i) {
    TPerson person;
    for (int trait = 0; trait < 6; ++trait) {
      ASSERT_GE(person.Choice[trait], 0);
      ASSERT_LT(person.Choice[trait], ValueCount[trait]);
    }
    ASSERT_GE(person.ThreatFollowThrough, 0.449f);
    ASSERT_LE(person.ThreatFollowThrough, 0.95f);
  }
}

struct ThreatCase {
  int draw;
  const char* value;
  const char* text;
};

TEST(TPerson, WorkedThreatValues) {
  const ThreatCase cases[] = {
      {0, "0.449999988079071", "0.44"},     {1, "0.452762186527252", "0.45"},
      {327, "0.499948859214783", "0.49"},   {328, "0.500025153160095", "0.50"},
      {13118, "0.766362845897675", "0.76"}, {32767, "0.949999988079071", "0.94"},
  };
  for (const ThreatCase& c : cases) {
    const float value = TPerson::ThreatFromDraw(c.draw);
    EXPECT_EQ(FifteenDigits(value), c.value) << "draw " << c.draw;
    EXPECT_EQ(TPerson::ThreatText(value), c.text) << "draw " << c.draw;
  }
}

TEST(TPerson, ThreatTextCountsOverAllDraws) {
  std::map<std::string, int> count;
  float previous = -1.0f;
  for (int draw = 0; draw <= 32767; ++draw) {
    const float value = TPerson::ThreatFromDraw(draw);
    EXPECT_GT(value, previous) << "values must be distinct and rising, draw " << draw;
    previous = value;
    const std::string text = TPerson::ThreatText(value);
    ASSERT_EQ(text.size(), 4u) << "draw " << draw;
    ++count[text];
  }
  EXPECT_EQ(count["0.44"], 1);
  EXPECT_EQ(count["0.45"], 13);
  EXPECT_EQ(count["0.50"], 144);
  EXPECT_EQ(count["0.70"], 669);
  EXPECT_EQ(count["0.94"], 1298);
  EXPECT_EQ(count.count("0.95"), 0u);
  EXPECT_EQ(count.size(), 51u); // 0.44 to 0.94
}

const Language kLanguages[] = {Language::English, Language::German, Language::French,
                               Language::Italian, Language::Spanish};

TEST(TPerson, DescriptionLabels) {
  // Exploration, Expansion, Discovery, Conquest, Trustworthiness, Alignment; then the label in
  // English, German, French, Italian and Spanish, in the tables' Windows-1252.
  const struct {
    std::initializer_list<int> choices;
    const char* label[5];
  } cases[] = {
      {{2, 1, 0, 2, 2, 2},
       {"Explorer, Expansive Aggressor, Untrustworthy Egoist",
        "Entdecker, expansiver Aggressor, unzuverl\xE4ssiger Egoist",
        "Explorateur, agresseur expansionniste, \xE9go\xEFste peu fiable",
        "Esploratore, aggressore espansionista, egoista inaffidabile",
        "Explorador, agresor expansionista, ego\xEDsta poco fiable"}},
      {{0, 1, 0, 0, 0, 0},
       {"Withdrawn, Expansive Pacifist, Responsible Altruist",
        "Einzelg\xE4nger, expansiver Pazifist, verl\xE4sslicher Altruist",
        "Solitaire, pacifiste expansionniste, altruiste responsable",
        "Solitario, pacifista espansionista, altruista responsabile",
        "Solitario, pacifista expansionista, altruista responsable"}},
      {{1, 1, 0, 1, 0, 1},
       {"Expansive, Responsible Person", "Expansionist, verl\xE4sslicher Mensch",
        "Expansionniste, personne responsable", "Espansionista, persona responsabile",
        "Expansionista, persona responsable"}},
      {{1, 0, 0, 1, 1, 2}, {"Egoist", "Egoist", "\xC9go\xEFste", "Egoista", "Ego\xEDsta"}},
      {{1, 0, 0, 1, 1, 1},
       {"Ordinary Person", "Gew\xF6hnlicher Mensch", "Personne ordinaire", "Persona comune",
        "Persona corriente"}},
      // What the English labels once got wrong: Good and Evil, the blanks around the commas.
      {{0, 0, 0, 0, 0, 0}, {"Withdrawn, Pacifist, Responsible Altruist"}},
      {{2, 0, 0, 1, 1, 0}, {"Explorer, Altruist"}},
      {{0, 0, 0, 1, 0, 0}, {"Withdrawn, Responsible Altruist"}},
      {{1, 0, 0, 0, 1, 1}, {"Pacifist, Ordinary Person"}},
      {{1, 1, 0, 2, 1, 1}, {"Expansive Aggressor, Ordinary Person"}},
      {{1, 0, 0, 1, 2, 1}, {"Untrustworthy Person"}},
      // A lower-case word first: German adjectives, French and Spanish nouns.
      {{1, 1, 0, 0, 1, 1},
       {"Expansive Pacifist, Ordinary Person", "Expansiver Pazifist, gew\xF6hnlicher Mensch",
        "Pacifiste expansionniste, personne ordinaire"}},
      {{1, 0, 0, 1, 0, 2},
       {"Responsible Egoist", "Verl\xE4sslicher Egoist", "\xC9go\xEFste responsable",
        "Egoista responsabile", "Ego\xEDsta responsable"}},
  };
  for (const auto& c : cases) {
    for (int language = 0; language < LanguageCount; ++language) {
      if (!c.label[language])
        continue;
      const Language in = kLanguages[language];
      // Discovery plays no part.
      for (int discovery = 0; discovery < 5; ++discovery) {
        TPerson person = WithChoices(c.choices);
        person.Choice[TPerson::Discovery] = discovery;
        EXPECT_EQ(person.GetDescription(in), c.label[language])
            << "language " << language << ", discovery " << discovery;
      }
    }
  }
}

// What a label may hold: letters, and the blank that follows each comma and stands between
// two words; nothing in front or behind. Besides A-Z and a-z, only the letters of its language.
std::string Malformed(const std::string& label, Language language) {
  const std::map<Language, std::string> letters = {{Language::English, ""},
                                                   {Language::German, "\xE4\xF6"},
                                                   {Language::French, "\xE9\xEF"},
                                                   {Language::Italian, ""},
                                                   {Language::Spanish, "\xED"}};
  const auto letter = [&](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           letters.at(language).find(c) != std::string::npos;
  };
  if (label.empty())
    return "empty";
  const bool capital =
      (label[0] >= 'A' && label[0] <= 'Z') || (language == Language::French && label[0] == '\xC9');
  if (!capital)
    return "does not begin with a capital letter";
  if (!letter(label.back()))
    return "does not end in a letter";
  for (std::size_t i = 1; i < label.size(); ++i) {
    const char c = label[i], before = label[i - 1];
    if (c == ',' && (!letter(before) || i + 1 >= label.size() || label[i + 1] != ' '))
      return "a comma without a word before it or a single blank after it";
    if (c == ' ' && before != ',' && !letter(before))
      return "two blanks in a row";
    if (c == ' ' && !letter(label[i + 1]))
      return "a blank without a word behind it";
    if (c != ',' && c != ' ' && !letter(c))
      return "the byte " + std::to_string(static_cast<unsigned char>(c)) + " at " +
             std::to_string(i);
  }
  return "";
}

TEST(TPerson, EveryLabelOfEveryLanguageIsWellFormedAndItsOwn) {
  for (const Language language : kLanguages) {
    std::map<std::string, int> seen;
    for (int e = 0; e < 3; ++e)
      for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
          for (int t = 0; t < 3; ++t)
            for (int a = 0; a < 3; ++a) {
              const std::string label = WithChoices({e, x, 0, c, t, a}).GetDescription(language);
              EXPECT_EQ(Malformed(label, language), "")
                  << "language " << static_cast<int>(language) << ": \"" << label << "\"";
              ++seen[label];
            }
    EXPECT_EQ(seen.size(), 162u) << "language " << static_cast<int>(language);
  }
}

TEST(TPerson, NamesAreUpperCaseAndTheBlockKeepsTheTableSpelling) {
  const TPerson person = WithChoices({2, 1, 4, 2, 2, 2});
  EXPECT_EQ(person.GetName(), "WIDEMAXIMUMECOTOPIANAGRESSIVECHAOTICEVIL");
  const std::string block = person.GetPersonalityText();
  EXPECT_NE(block.find("\r\n  Conquest: Agressive\r\n"), std::string::npos);
  EXPECT_EQ(block.substr(0, 4), "\r\n\r\n");
  EXPECT_EQ(block.back(), '}');
  EXPECT_EQ(WithChoices({0, 0, 0, 0, 0, 0}).GetName(), "MINIMALAVERAGEMILITARYPASSIVELAWFULGOOD");
}

TEST(TPerson, SameTraitsIgnoresTheThreatValue) {
  const TPerson first = WithChoices({1, 0, 2, 1, 2, 0}, 0.5f);
  const TPerson second = WithChoices({1, 0, 2, 1, 2, 0}, 0.9f);
  EXPECT_TRUE(TPerson::SameTraits(first, second));
  EXPECT_EQ(first.GetName(), second.GetName());
  EXPECT_NE(first.GetPersonalityText(), second.GetPersonalityText());

  for (int trait = 0; trait < 6; ++trait) {
    TPerson changed = WithChoices({1, 0, 2, 1, 2, 0});
    changed.Choice[trait] = (changed.Choice[trait] + 1) % ValueCount[trait];
    EXPECT_FALSE(TPerson::SameTraits(first, changed)) << "trait " << trait;
    EXPECT_NE(first.GetName(), changed.GetName());
  }
}

TEST(TPerson, EveryRecordOwnsItsTable) {
  const TPerson first, second;
  EXPECT_NE(first.Names.get(), second.Names.get());
  EXPECT_EQ(first.Names->ValueName[3][3], nullptr); // a spare slot
}

// The window toolkits set the process locale from the user's environment; the texts the game
// parses must not follow it. Each locale goes by its glibc name and by its Windows names.
struct LocaleNames {
  const char* label;
  std::vector<const char*> names;
};

void PrintTo(const LocaleNames& locale, std::ostream* out) {
  *out << locale.label;
}

const LocaleNames kGerman = {"German", {"de_DE.UTF-8", "German_Germany.1252", "de-DE"}};
const LocaleNames kTurkish = {"Turkish", {"tr_TR.UTF-8", "Turkish_Turkey.1254", "tr-TR"}};

// Switches the whole process to the first of the names the system knows; restores on exit.
class ScopedLocale {
public:
  explicit ScopedLocale(const LocaleNames& locale) : saved_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : locale.names)
      if (std::setlocale(LC_ALL, name)) {
        active_ = true;
        break;
      }
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool Active() const { return active_; }

private:
  std::string saved_;
  bool active_ = false;
};

class UnderLocale : public ::testing::TestWithParam<LocaleNames> {};

TEST_P(UnderLocale, NameAndThreatTextStayTheSame) {
  ScopedLocale locale(GetParam());
  if (!locale.Active())
    GTEST_SKIP() << GetParam().label << " locale is not installed (scripts/install-deps makes it)";
  RandomSource::Seed(12345);
  TPerson person;
  EXPECT_EQ(person.GetName(), "MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL");
  EXPECT_EQ(person.GetPersonalityText(), kWorkedBlock);
  EXPECT_EQ(TPerson::ThreatText(TPerson::ThreatFromDraw(328)), "0.50");
  // Names with an 'i', which a Turkish mapping would turn into a dotted capital I.
  EXPECT_EQ(WithChoices({0, 0, 3, 1, 2, 2}).GetName(), "MINIMALAVERAGESCIENTISTNEUTRALCHAOTICEVIL");
}

INSTANTIATE_TEST_SUITE_P(Locales, UnderLocale, ::testing::Values(kGerman, kTurkish),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(UnderLocaleCheck, GermanLocaleReallyUsesAComma) {
  char text[8];
  {
    ScopedLocale locale(kGerman);
    if (!locale.Active())
      GTEST_SKIP() << "German locale is not installed";
    std::snprintf(text, sizeof text, "%.1f", 0.5);
  }
  EXPECT_STREQ(text, "0,5") << "the locale test above would prove nothing";
}
