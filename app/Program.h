#pragma once

// The program as the command line asks for it: the window, a run or a restore without it,
// its help or its version. Returns the exit code.

#include "app/CommandLine.h"
#include "rewrite/Run.h"

#include <cstdint>

int RunProgram(const CommandLine& line);

// Adds a completed run to the run log; says on stderr only when the log cannot be written.
void LogRun(const RunReport& report, std::uint32_t seed);
