#pragma once

// Putting back the game's original files from quilmarch-backup: the undo of every run. Only a
// file that a run changed gets its copy back, and only the copies of the game's files go back
// (never the log or the lock). It goes through the run's commit, all or nothing, in the order
// that takes away what a run added without a moment at which the game does not load:
// civilisation.txt (which names the new personalities), then personalities.txt (which holds
// their records), then the string tables (which hold their descriptions).

#include "rewrite/Installation.h"

#include <string>
#include <vector>

struct RestoreReport {
  Stop stop;                         // what the box says, if anything
  bool completed = false;            // every file of put_back holds its original again
  std::vector<std::string> put_back; // as the boxes name them, in the order they went back
};

RestoreReport RestoreOriginals();
