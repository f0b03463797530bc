#pragma once

// The three data files the run rewrites and the temporary files it streams them into, as paths
// relative to the game folder (the current working directory), joined with the platform's
// separator.

#include <string>

struct GameFile {
  std::string name;      // "civilisation.txt": what the player is told
  std::string path;      // the data file
  std::string temp_path; // beside it, its name with "~" in front
  std::string folder;    // where both live
};

struct GameFiles {
  GameFile civilisation;
  GameFile personalities;
  GameFile descriptions; // gl_str.txt, the English string table

  static GameFiles InGameFolder();
};
