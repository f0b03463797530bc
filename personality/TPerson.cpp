#include "personality/TPerson.h"

#include "personality/RandomSource.h"

#include <charconv>
#include <cmath>

namespace {

// The game's files are plain ASCII; the mapping must not follow the user's locale.
void ToUpperAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
}

} // namespace

TPerson::TPerson() : Names(std::make_unique<TPatternName>()) {
  for (int trait = 0; trait < TPatternName::TraitCount; ++trait)
    Choice[trait] = RandomSource::Draw31() % ValueCount[trait];
  ThreatFollowThrough = ThreatFromDraw(RandomSource::Draw15());
}

float TPerson::ThreatFromDraw(std::int32_t draw) {
  double q = draw / 32767.0;
  float root = static_cast<float>(std::sqrt(q));
  return static_cast<float>(static_cast<double>(root) * 0.5 + 0.45);
}

std::string TPerson::ThreatText(float value) {
  // General format, 15 significant digits, always a period: the game parses this number,
  // so the user's regional decimal separator must not leak in. to_chars ignores the locale.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                              std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  if (text.size() > 4)
    text.resize(4);
  return text;
}

std::string TPerson::GetName() const {
  std::string name;
  for (int trait = 0; trait < TPatternName::TraitCount; ++trait)
    name += ValueOf(trait);
  ToUpperAscii(name);
  return name;
}

std::string TPerson::GetPersonalityText() const {
  const std::string name = GetName();
  std::string block = "\r\n\r\nPERSONALITY_" + name + "{\r\n";
  for (int trait = 0; trait < TPatternName::TraitCount; ++trait) {
    block += "  ";
    block += Names->TraitLabel[trait];
    block += ValueOf(trait);
    block += "\r\n";
  }
  block += "\r\n";
  block += "  StrongGreeting DIP_GREETING_FIRST_FOREIGN_" + std::to_string(0) + "\r\n";
  block += "  WeakGreeting DIP_GREETING_FIRST_FOREIGN_" + std::to_string(2) + "\r\n";
  block += "\r\n";
  block += "  ThreatFollowThrough " + ThreatText(ThreatFollowThrough) + "\r\n";
  block += "  Description PERSONALITY_" + name + "_DESCRIPTION\r\n";
  block += "}";
  return block;
}

bool TPerson::SameTraits(const TPerson& first, const TPerson& second) {
  for (int trait = 0; trait < TPatternName::TraitCount; ++trait)
    if (first.Choice[trait] != second.Choice[trait])
      return false;
  return true;
}
