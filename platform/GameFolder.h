#pragma once

// The game folder opened as a descriptor, for as long as a run or a restore works in it.
//
// While one is open, every path the file services are given (relative to the working folder) is
// found from that descriptor, never by walking the whole path again: each folder on the way is
// opened once, the first time it is needed, and whatever is read, made, renamed, linked or
// removed in it goes through the folder's own descriptor, at its last part without following a
// link. So a folder or a link swapped in after the run has looked is never followed.
//
// A link on the way that leads to another place inside the game folder (relative, or absolute
// and beginning with the game folder's path) is followed to that place. One that leads out is
// followed for a player's own run, as the system would (ctp2_data on another disk), and refused
// for a run with root's rights (KeepsRootsRights) whenever the run would read, write or change
// something through it: only looking at what stands there is left, so that the checks before a
// run can name it. Windows keeps its paths. The file system in memory finds each folder once
// too, and has nothing to refuse: its one user is not root.

namespace platform {

class GameFolder {
public:
  // Opens the working folder. Should that fail, every file operation fails with its reason
  // until the GameFolder closes, rather than go by paths.
  GameFolder();
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

private:
  bool opened_ = false; // false for one opened while another is: the outer one holds
};

} // namespace platform
