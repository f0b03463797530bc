#pragma once

// Replacing the game's files by their new versions, all or nothing. Before the first replace
// every file gets a second name beside it, "~old-" and its name: a hard link, or a copy where
// the file system has no second names. Then each new version is renamed over its file. Should
// a rename fail after others succeeded, the files already replaced are put back, each by
// renaming its old name over it, so that the game's files are as they were. Only when that
// fails too do new and old files stand side by side, as after a crash; the next run repairs
// that, since it makes every file anew from whatever it finds.
//
// A request to end the program waits from the first second name to the last removal.

#include "rewrite/Installation.h"
#include "rewrite/TempFile.h"

#include <string>
#include <vector>

// A file to replace and its finished new version.
struct Replacing {
  const GameFile* file = nullptr;
  TempFile* temp = nullptr;
  // Once it is replaced, the folders of the files replaced so far are synced before the next
  // file is: what the next one needs is then on the disk before it, whatever a power cut keeps.
  bool step_ends = false;
};

struct Committed {
  Stop stop;              // what the box says, if anything
  bool completed = false; // every file is new
};

// Replaces every file by its new version, in order. Leaves every TempFile done: kept, removed,
// or kept in place where the player is told to use it.
Committed Commit(const std::vector<Replacing>& files);
