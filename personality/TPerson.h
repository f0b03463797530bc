#pragma once

#include "personality/Language.h"
#include "personality/TPatternName.h"

#include <cstdint>
#include <memory>
#include <string>

// One randomly drawn AI personality. Its identity is the six choices; the threat value only
// colours its block. Immutable once constructed.
class TPerson {
public:
  enum Trait { Exploration, Expansion, Discovery, Conquest, Trustworthiness, Alignment };

  // Takes exactly six Draw31 and then one Draw15 from RandomSource.
  TPerson();

  std::string GetName() const;            // e.g. MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL
  std::string GetPersonalityText() const; // the block for personalities.txt
  // The label for a gl_str.txt of language, in its encoding (personality/Description.cpp).
  std::string GetDescription(Language language) const;
  static bool SameTraits(const TPerson& first, const TPerson& second);

  std::int32_t Choice[TPatternName::TraitCount];
  float ThreatFollowThrough;
  std::unique_ptr<TPatternName> Names;

  // The threat value as written in a block: two decimals, cut off, never rounded.
  static std::string ThreatText(float value);
  // The threat value a 15-bit draw gives.
  static float ThreatFromDraw(std::int32_t draw);

private:
  const char* ValueOf(int trait) const { return Names->ValueName[trait][Choice[trait]]; }
};
