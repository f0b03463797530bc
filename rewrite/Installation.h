#pragma once

// The game's files that a run reads and rewrites, found under the game folder (the current
// working directory). The game looks for each file in the scenario's folder first, then in
// ctp2_data, and reads the string table of one language; so every table that the game may
// load together with the main personalities.txt must get the new descriptions: those of the
// other languages, and those of the scenarios that play with the main personalities.

#include "personality/Language.h"
#include "rewrite/RunMessages.h"

#include <optional>
#include <string>
#include <vector>

// What a file holds for the game: what the others name, or what names them.
enum class Holds {
  Descriptions,  // a string table: the description of each personality
  Personalities, // personalities.txt: the records that leaders name
  Leaders,       // civilisation.txt: each leader names a personality
  Strategies,    // strategies.txt, which the run only reads
};

struct GameFile {
  std::string name;      // the file's own name: "gl_str.txt"
  std::string shown;     // how the boxes name it: its name where that is unique, else its path
  std::string path;      // relative, with the platform's separator
  std::string temp_path; // beside it, its name with "~" in front: the new version
  std::string old_path;  // beside it, its name with "~old-" in front: the old one, while replacing
  std::string folder;    // where they live
  std::string ordered;   // the path with "/": the tables are replaced in this order
  // Of a string table: the language its descriptions are written in, named by the folder
  // above its gamedata folder.
  Language language = Language::English;
  Holds holds = Holds::Strategies;
};

// A scenario folder that plays with the main personalities.txt but reads strategies.txt of
// its own.
struct ScenarioStrategies {
  std::string scenario; // "Scenarios/<name>/<folder>", with the platform's separator
  GameFile strategies;
};

struct Installation {
  GameFile civilisation;
  GameFile personalities;
  GameFile english; // the English string table
  GameFile strategies;
  std::vector<GameFile> tables; // every other string table of the run, in replace order
  std::vector<ScenarioStrategies> scenario_strategies;

  // The main files, before anything is looked up.
  static Installation Main();
};

// Why the installation cannot be rewritten: the text of the box.
using Stop = std::optional<std::string>;

// Looks through ctp2_data and Scenarios for the other tables and the scenarios' own
// strategies. Refuses a scenario that has a personalities.txt but no civilisation.txt of its
// own, and stops at a folder that cannot be read.
Stop FindTables(Installation& installation);
