#pragma once

// The program's version, as the build's project declares it.

inline constexpr const char* ProgramVersion = QUILMARCH_VERSION;
