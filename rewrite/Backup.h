#pragma once

// The folder quilmarch-backup of a game folder, beside ctp2_data. It keeps the originals, the
// game's own files as they are installed now, under each file's own path
// (quilmarch-backup/ctp2_data/default/gamedata/civilisation.txt): a file that a run replaces
// goes there when no run has changed it yet and the backup has no copy of it as it is, and
// never once a run has changed it. So a backup deleted in whole or in part fills again with
// what is still original, and a game updated over a run gets its new files kept. Copying
// ctp2_data and Scenarios from it into the game folder undoes every run. It also holds the lock
// that keeps a second copy of the program off the game folder while a run changes it.

#include "rewrite/Commit.h"
#include "rewrite/Installation.h"

#include "platform/Lock.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr const char* BackupFolderName = "quilmarch-backup";

// True when folder (an absolute path) is itself a folder named quilmarch-backup, in any case:
// the program must not rewrite the copies as if they were a game.
bool IsBackupFolder(const std::string& folder);

// Where the backup keeps the copy of the file at path (relative to the game folder).
std::string CopyPathOf(const std::string& path);
// The copy of the file at path that the backup keeps; empty when it keeps none.
std::string KeptCopyOf(const std::string& path);

// Takes the lock on quilmarch-backup/~lock, making the folder where it is missing. Stops when
// another copy of the program holds it, or it cannot be taken; goes on without where the file
// system cannot lock.
Stop TakeRunLock(std::unique_ptr<platform::Lock>* lock);

// Copies every one of files that is original and has no copy in the backup as it is, byte for
// byte from the handle the run read it by: written in full beside its place, synced, renamed in
// (over a copy that differs), and every folder that received one or was made synced. Stops, the
// game's files unchanged, when a copy cannot be made or something other than a copy stands
// where one belongs.
Stop KeepOriginals(const std::vector<Replacing>& files);
