#pragma once

// Random installations for the comparison of the run with its model (and for fuzzing): mostly
// playable games with the irregularities a run must handle mixed in at random. Small, since a
// test makes hundreds.

#include "Installation.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace installation {

class RandomInstallation {
public:
  enum class Variety {
    // The three main files in the original layout; no scenario, no other language, nothing a
    // run wrote before.
    ThreeFiles,
    // The original layout, the edition's or the 2004 mixture; languages, scenarios, earlier
    // runs.
    WholeGame,
  };
  explicit RandomInstallation(std::uint64_t seed, Variety variety = Variety::WholeGame);

  Files Next();

private:
  bool Chance(int percent);
  int Below(int n);
  template <std::size_t N> const char* OneOf(const char* const (&choices)[N]) {
    return choices[Below(static_cast<int>(N))];
  }
  // A language folder's name. Drawn on its own: which languages an installation has changes
  // nothing else it holds.
  template <std::size_t N> const char* LanguageOf(const char* const (&choices)[N]) {
    return choices[folders_() % N];
  }
  std::string GeneratedName();
  std::string LookalikeName();
  std::string PersonalityValue();

  std::string Civilisation(const std::string& eol);
  std::string OriginalEntry(const char* key, const std::string& eol);
  std::string EditionCivilisation(const std::string& eol);
  std::string EditionEntry(const char* key, const std::string& eol);
  std::string Personalities(const std::string& eol);
  std::string OwnRecord(const std::string& name, const std::string& eol);
  std::string EarlierRecord(const std::string& eol);
  std::string Strategies(const std::string& eol);
  std::string Table(bool english, const std::string& eol);
  void Scenarios(Files& files);
  std::string Eol();

  Variety variety_;
  std::mt19937_64 pick_;
  std::mt19937_64 folders_;
  // The first personality record of this installation nests strategy blocks.
  bool nested_ = false;
  // This installation is meant to be playable: its leaders name the game's own records, which
  // are all there with their descriptions.
  bool tidy_ = false;
};

} // namespace installation
