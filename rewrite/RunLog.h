#pragma once

// quilmarch-backup/runs.log: one line for every completed run and restore, so that a player can
// tell which run gave a set of leaders and have it again with its seed. Tab-separated: the time
// (UTC, ISO 8601), the program's version, "run" or "restore", "seed=N", "leaders=N",
// "personalities=N", "files=N" ("-" for what a restore does not know).

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

struct RunLogLine {
  std::time_t when = 0;
  std::string version;
  bool restore = false;
  std::optional<std::uint32_t> seed;
  std::optional<int> leaders;
  std::optional<int> personalities;
  int files = 0;

  // The line with its line end.
  std::string Text() const;
};

// Adds line at the end of the log, the whole log written anew beside it, synced and renamed
// over it, so that no crash leaves half a line; a last line that something else left without
// its line end gets one first. Returns what the player must hear when it could not be written
// (one line, for the terminal only: the run itself is done); empty when it was.
std::string AppendToRunLog(const RunLogLine& line);
