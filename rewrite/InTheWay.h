#pragma once

// What keeps a run from replacing the game's files, found before anything changes: every file it
// would replace and every folder it would write in that the program may not write, each with its
// cause, so that one box tells them all and one fix for each cause clears the way.

#include <string>
#include <vector>

struct Installation;

// Why a file or folder is in the way; the box gives one fix for each.
enum class Blocking {
  MarkedReadOnly, // Windows: the read-only attribute, as on files copied from a CD
  NotWritable,    // POSIX: the player's own, without write permission (a copy from a CD too)
  AnotherUsers,   // POSIX: another user's, who does not let the player write it
  ReadOnlyDisk,   // on a disk that cannot be written
};

struct InTheWay {
  std::string path;   // relative to the game folder, as the boxes name it; the game folder whole
  bool folder = false;
  Blocking cause = Blocking::NotWritable;
  std::string owner;  // of another user's: that user's name
  std::string reason; // the system's own message, for the box's first line
};

// Everything of the installation (its tables found) that a run would write and may not: the
// files it replaces, the folders that hold them, and the folders of the backup it writes in (or
// the one it would make them in).
std::vector<InTheWay> FindInTheWay(const Installation& installation);
