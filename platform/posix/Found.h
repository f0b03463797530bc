#pragma once

// How the POSIX file services find what a path names while a GameFolder is open (GameFolder.h):
// the folder that holds its last part, as a descriptor, and that part's name. Without an open
// GameFolder the path is left to the system, relative to the working folder.

#include <string>

namespace platform::sys {

struct Found {
  int folder;       // AT_FDCWD where the system finds the path itself
  std::string name; // relative to folder
  // The folder lies outside the game folder (a player's run through a link that leads out):
  // name is found there as the system does, links followed.
  bool outside = false;
};

// What the caller does with what it finds: only Look at it (its kind, owner, identity,
// permissions) or Touch it (read, write, create, rename, link, remove, lock). A run with root's
// rights touches nothing outside the game folder.
enum class Use { Look, Touch };

// 0, or the error: the system's, EXDEV for a link that leads out where it may not be followed,
// ELOOP for a chain of links too long. follow_last: a link at the last part is followed too, by
// the same rules; otherwise name may be a link.
int Find(const std::string& path, Use use, bool follow_last, Found* found);

// The target the symbolic link name in folder names, as it was written.
int ReadLinkAt(int folder, const std::string& name, std::string* target);

// Opens the folder just made at path and keeps it for the rest of the run, so that what is made
// in it later goes where it was made, whatever stands at its path by then.
int Remember(const std::string& folder);

} // namespace platform::sys
