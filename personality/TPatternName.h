#pragma once

// The words every personality text is made of: one label per trait and the names of its
// values. The texts are string literals; the table only points at them.
struct TPatternName {
  static constexpr int TraitCount = 6;
  static constexpr int MaxValues = 5;

  // [trait][value index]; slots beyond a trait's value count stay null and are never read.
  const char* ValueName[TraitCount][MaxValues] = {};
  const char* TraitLabel[TraitCount] = {};

  TPatternName();
};

// Exploration, Expansion, Discovery, Conquest, Trustworthiness, Alignment.
inline constexpr int ValueCount[TPatternName::TraitCount] = {3, 2, 5, 3, 3, 3};
