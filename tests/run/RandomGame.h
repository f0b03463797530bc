#pragma once

// Random game folders for the model test (and for fuzzing): mostly well-formed games in the
// game's layout, with the irregularities the run must handle mixed in at random: tabs and
// several blanks before quotes, empty values, records without a female entry, LF line ends,
// missing anchors, stray "PERSONALITY_" and braces, a missing last line end.

#include "RunModel.h"

#include <cstdint>
#include <random>
#include <string>

namespace run_model {

class RandomGame {
public:
  explicit RandomGame(std::uint64_t seed) : pick_(seed) {}

  Game Next() {
    Game game;
    game.civilisation = Civilisation();
    game.personalities = Personalities();
    game.descriptions = Descriptions();
    return game;
  }

private:
  bool Chance(int percent) { return Below(100) < percent; }
  int Below(int n) { return static_cast<int>(pick_() % static_cast<std::uint64_t>(n)); }
  template <std::size_t N> const char* OneOf(const char* const (&choices)[N]) {
    return choices[Below(static_cast<int>(N))];
  }

  std::string Gap() {
    // Mostly the one blank the game writes; the rest is what hand editing leaves.
    static const char* const gaps[] = {" ", " ", " ", " ", "\t", "  ", " \t", ""};
    return OneOf(gaps);
  }

  std::string Value() {
    static const char* const values[] = {"PERSONALITY_KAHN", "PERSONALITY_SCHOLAR",
                                         "PERSONALITY_MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL",
                                         "", "PERSONALITY_X"};
    return OneOf(values);
  }

  std::string Entry(const char* key, const char* eol) {
    std::string entry = std::string("\t") + key + Gap();
    if (Chance(2)) // not quoted on the key's line: refused
      return entry + (Chance(50) ? "PERSONALITY_BARE" : "\"PERSONALITY_OPEN") + eol;
    return entry + "\"" + Value() + "\"" + eol;
  }

  std::string Civilisation() {
    const char* eol = Chance(10) ? "\n" : "\r\n";
    std::string civ = std::string("\t##\tcivilisation.txt\t") + eol + "4" + eol + eol;
    const int records = Below(12);
    for (int r = 0; r < records; ++r) {
      civ += "CIV_" + std::to_string(r) + "\t#" + std::to_string(r + 1) + eol + "{" + eol;
      civ += std::string("\tCIV_LEADER_NAME LEADER_") + std::to_string(r) + eol;
      const bool barbarian_form = r == 0 && Chance(95);
      if (barbarian_form)
        civ += std::string("\tCIV_PERSONALITY_MALE \"PERSONALITY_KAHN\"") + eol;
      else if (Chance(98))
        civ += Entry("CIV_PERSONALITY_MALE", eol);
      if (Chance(96))
        civ += Entry("CIV_PERSONALITY_FEMALE", eol);
      if (Chance(5))
        civ += std::string("\tCIV_PERSONALITY_DESCRIPTION PERSONALITY_DESCRIPTION_X") + eol;
      civ += std::string("\tCIV_CITY_NAME CITY_") + std::to_string(r) + eol + "}" + eol + eol;
    }
    if (Chance(10)) // the file ends without a line end
      civ.resize(civ.size() - std::string(eol).size());
    return civ;
  }

  std::string Block(const std::string& name, bool nested) {
    std::string block = "PERSONALITY_" + name + " {\r\n  Exploration: Wide\r\n";
    if (nested)
      block += "  FullAttackStrategy {\r\n    Priority 250\r\n  }\r\n";
    return block + "  ThreatFollowThrough 0.5\r\n}\r\n\r\n";
  }

  std::string Personalities() {
    if (Chance(5))
      return "";
    std::string pers = "# 3\r\n// the barbarians first\r\n";
    if (Chance(5))
      return pers + "PERSONALITY_KAHN {\r\n  Exploration: Wide\r\n"; // no "}" at all
    const bool nested = Chance(5);
    pers += Block("KAHN", nested);
    for (int i = Below(4); i > 0; --i)
      pers += Block("OLD" + std::to_string(i), nested);
    return pers;
  }

  std::string Descriptions() {
    if (Chance(5))
      return "";
    const char* eol = Chance(20) ? "\n" : "\r\n";
    std::string gl = std::string("GAME_TITLE\t\"Sample\"") + eol;
    if (Chance(10))
      gl += std::string("PERSONALITY_BEFORE_ANCHOR\t\"stays\"") + eol;
    if (Chance(92))
      gl += std::string("PERSONALITY_KAHN_DESCRIPTION\t\t\"Raider and Murderer\"") + eol;
    for (int i = Below(6); i > 0; --i) {
      switch (Below(5)) {
      case 0:
        gl += std::string("PERSONALITY_OLD_DESCRIPTION\t\"Old\"") + eol;
        break;
      case 1:
        gl += std::string("   PERSONALITY_INDENTED\t\"Old\"") + eol;
        break;
      case 2:
        gl += std::string("CIV_PERSONALITY_WORD\t\"inside a word\"") + eol;
        break;
      case 3:
        gl += eol;
        break;
      default:
        gl += std::string("ADVANCE_") + std::to_string(i) + "\t\"Advance\"" + eol;
        break;
      }
    }
    if (Chance(15))
      gl += "PERSONALITY_LAST_WITHOUT_LINE_END\t\"Old\"";
    else if (Chance(10))
      gl += "Murderer\"\r\n"; // a second anchor: only the first counts
    return gl;
  }

  std::mt19937_64 pick_;
};

} // namespace run_model
