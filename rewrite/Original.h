#pragma once

// Whether a file of the game is still the game's own: no run has changed it. A run leaves its
// personalities' names behind, and only a run writes them, so a file without any is original:
// a civilisation.txt whose leaders name no generated personality, a personalities.txt without a
// generated record, a string table without a generated description line.

#include "platform/File.h"
#include "rewrite/Installation.h"

// Reads file through and sets *original. False, with error filled, when it cannot be read.
bool IsOriginal(const GameFile& file, bool* original, platform::FileError* error);
// The same of the file at path that holds what a game file of the name holds (its copy in the
// backup, say).
bool IsOriginal(const std::string& path, const std::string& name, bool* original,
                platform::FileError* error);
