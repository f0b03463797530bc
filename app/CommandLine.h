#pragma once

// The program's command line, the same on Linux and Windows: what the player asked for, or the
// mistake in what was typed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool yes = false;     // no window, no note, no question: at once
  bool restore = false; // put back the originals from quilmarch-backup instead of a run
  bool help = false;
  bool version = false;
  std::optional<std::uint32_t> seed; // instead of the clock's seconds
  std::string mistake;               // one line; empty when the command line is right
};

// arguments: without the program's own name.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// What the program does and its options, for --help and after a mistake.
std::string Usage();
// "Quilmarch 1.2.0", for --version.
std::string VersionLine();
