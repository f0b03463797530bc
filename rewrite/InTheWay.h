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
  // Run as root on root's own game folder, which changes only root's files and nothing outside:
  RootsOnly, // another user's file or folder on the way to what the run touches
  LeadsOut,  // a link on the way that leads out of the game folder
};

struct InTheWay {
  std::string path;   // relative to the game folder, as the boxes name it; the game folder whole
  bool folder = false;
  Blocking cause = Blocking::NotWritable;
  std::string owner;  // of another user's: that user's name
  std::string reason; // the system's own message, for the box's first line
  std::string target; // of a link leading out: where it leads
};

// Everything of the installation (its tables found) that a run would write and may not: the
// files it replaces, the folders that hold them, and the folders of the backup it writes in (or
// the one it would make them in); run as root on root's own game folder, also what another user
// owns and the links leading out on the way to everything the run reads or touches.
std::vector<InTheWay> FindInTheWay(const Installation& installation);

// What of the above only a run with root's rights looks for, added to found (each once).
void FindOthersAndLinksOut(const Installation& installation, std::vector<InTheWay>& found);
// The same for the paths touched (read, written, created or removed: the folders on the way
// too) and read (followed through their links).
void FindOthersAndLinksOut(const std::vector<std::string>& touched,
                           const std::vector<std::string>& read, std::vector<InTheWay>& found);
