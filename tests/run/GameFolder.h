#pragma once

// A fresh game folder in the system's temporary folder for one test, made the working
// directory for the test's lifetime (the run works on relative paths), with the three data
// folders in place. The previous working directory is restored and the folder removed at the
// end.

#include "RunModel.h"

#include <filesystem>
#include <string>
#include <vector>

class GameFolder {
public:
  GameFolder();
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  // Relative paths of the data files, with the platform's separator.
  static std::string Civilisation();
  static std::string Personalities();
  static std::string Descriptions();
  static std::string TempOf(const std::string& data_path); // "~" in front of the name

  // Writes the three data files.
  void Put(const run_model::Game& game);
  run_model::Game Get() const;

  static void Write(const std::filesystem::path& path, const std::string& bytes);
  static std::string Read(const std::filesystem::path& path);

  // Every file below the root, as paths relative to it, sorted.
  std::vector<std::string> Files() const;
  // The files below the root whose name begins with "~".
  std::vector<std::string> Temporaries() const;

private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

// The sample game that ships in examples/game.
run_model::Game SampleGame();

// How many files the process has open, where the system shows it (Linux); -1 elsewhere.
int OpenFileCount();
