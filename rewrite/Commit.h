#pragma once

// Replacing the game's files by their new versions, all or nothing. Before the first replace
// every file gets a second name beside it, "~old-" and its name: a hard link, or a copy where
// the file system has no second names. Then each new version is renamed over its file. Should
// a rename fail after others succeeded, the files already replaced are put back, each by
// renaming its old name over it, so that the game's files are as they were. Only when that
// fails too do new and old files stand side by side, as after a crash; the next run repairs
// that, since it makes every file anew from whatever it finds.
//
// The files are replaced in steps, by what they hold, and the folders of one step are synced
// before the next begins, so that a power cut too keeps the steps in order: whatever moment a
// run is ended at, each file the game reads next to another is one that loads with it. Putting
// back takes the steps the other way.
//
// A request to end the program waits from the first second name to the last removal, putting
// back included.

#include "rewrite/Installation.h"
#include "rewrite/TempFile.h"

#include <string>
#include <vector>

// A file to replace and its finished new version.
struct Replacing {
  const GameFile* file = nullptr;
  TempFile* temp = nullptr;
  // The file as the run read it, through the handle it read it by, while the run keeps it open:
  // its copy in the backup holds what the new version was made from, whatever stands at its
  // path by then.
  platform::File* original = nullptr;
};

struct Committed {
  Stop stop;              // what the box says, if anything
  bool completed = false; // every file is new
};

// The order of the steps.
enum class Direction {
  // The descriptions, then personalities.txt, then civilisation.txt: what is named is replaced
  // before what names it. For new versions that name only what the files before them hold
  // (a run's: every old version keeps what the old versions it loads with name).
  NamedFirst,
  // civilisation.txt, then personalities.txt, then the descriptions: what names is replaced
  // before what it names. For new versions that name only what the old versions hold (the
  // game's originals, which name nothing a run wrote).
  NamingFirst,
};

// Replaces every file by its new version, step by step in direction, the files of a step in
// the order given. Leaves every TempFile done: kept, removed, or kept in place where the
// player is told to use it.
Committed Commit(const std::vector<Replacing>& files, Direction direction);
