#pragma once

// The game's data files are written in Windows-1252, the code page of the languages it ships
// in; the program's texts, its boxes included, are UTF-8 on every system. A line of a data file
// quoted to the player goes through this on its way to the screen.

#include <string>
#include <string_view>

std::string Utf8FromWindows1252(std::string_view text);
