#pragma once

// The note of the main window, one string per line.

#include <string>
#include <vector>

std::vector<std::string> NoteLines();
