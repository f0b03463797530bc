#pragma once

// A game folder for the window's tests: a small sample game of our own, and the checks that a
// run rewrote its three data files consistently or left them alone.

#include <filesystem>
#include <string>
#include <vector>

namespace gamefolder {

// The three data files, relative to the game folder.
const std::vector<std::filesystem::path>& DataFiles();

// Writes a small game (three civilisations, old personalities and descriptions) under Root.
void WriteSample(const std::filesystem::path& Root);

// The bytes of the file, or an empty string when it cannot be read.
std::string Read(const std::filesystem::path& Path);

// What is wrong with After as the result of one completed run on Before; empty when the three
// files were rewritten consistently: every processed leader entry names a new personality, each
// distinct one has exactly one block and one description line, and everything else stayed.
std::vector<std::string> RewriteProblems(const std::filesystem::path& Before,
                                         const std::filesystem::path& After);

// What differs between the two folders' data files, or what is left over of a run's temporary
// files in After; empty when the data files are byte-identical and no temporary file is there.
std::vector<std::string> ChangeProblems(const std::filesystem::path& Before,
                                        const std::filesystem::path& After);

} // namespace gamefolder
