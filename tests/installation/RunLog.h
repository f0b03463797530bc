#pragma once

// The run log a completed run or restore of the program adds a line to, as the tests read it:
// tab-separated fields, the time (UTC, "2027-01-02T19:53:07Z"), the version, "run" or
// "restore", "seed=N", "leaders=N", "personalities=N", "files=N" ("-" for what a restore does
// not know).

#include "Installation.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installation {

inline constexpr const char* RunLogPath = "quilmarch-backup/runs.log";

using LogLine = std::vector<std::string>; // its fields

// The lines of a log, each split at its tabs. A last line without its line end is one that was
// being written when something ended it: left out.
std::vector<LogLine> LogLines(std::string_view log);

// What is wrong with a line as the program writes it; empty when nothing is.
std::string NotALogLine(const LogLine& line);

// The line a run or restore with these outcomes writes, from its third field on: "run",
// "seed=5", ...; seed and the counts empty for "-".
LogLine Logged(bool restore, const std::string& seed, const std::string& leaders,
               const std::string& personalities, int files);

// What is wrong with the log of after, where the program went from before to after: the log of
// before, whole lines unchanged, then added (from its third field on: Logged) when given,
// else nothing ("*" for a field that may hold anything). Both without a log is right when
// nothing is added.
std::vector<std::string> LogProblems(const Files& before, const Files& after,
                                     const std::optional<LogLine>& added);

// files with a line added to their run log as the program adds it (from its third field on:
// Logged), at a time of day and by a version of the tests' own.
Files WithLogLine(Files files, const LogLine& added);

// files without the run log.
Files WithoutRunLog(Files files);

} // namespace installation
