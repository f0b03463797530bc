#pragma once

// A file copied whole into another, for the copies a run keeps of the files it replaces.

#include "platform/File.h"

#include <string>

// Writes the whole file at from into out, which is open and empty. False, with error filled,
// when from cannot be opened, read or closed, or out cannot be written.
bool CopyInto(const std::string& from, platform::File& out, platform::FileError* error);
