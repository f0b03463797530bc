#pragma once

// A file copied whole into another, for the copies a run keeps of the files it replaces.

#include "platform/File.h"

#include <string>

// Writes the whole file at from into out, which is open and empty, and gives out the attributes
// of the file it read, through the handle it read it by. False, with error filled, when from
// cannot be opened, read or closed, or out cannot be written or given them.
bool CopyInto(const std::string& from, platform::File& out, platform::FileError* error);
// The same from the start of the open file from, which stays open.
bool CopyInto(platform::File& from, platform::File& out, platform::FileError* error);

// Sets *same to whether the files at a and b hold the same bytes. False, with error filled,
// when either cannot be read.
bool SameBytes(const std::string& a, const std::string& b, bool* same, platform::FileError* error);
