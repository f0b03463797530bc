#include "rewrite/Backup.h"

#include "platform/Folder.h"
#include "platform/Path.h"
#include "rewrite/Copy.h"
#include "rewrite/Original.h"
#include "rewrite/Owners.h"
#include "rewrite/RunMessages.h"
#include "rewrite/TempFile.h"

#include <algorithm>

namespace {

using platform::Entry;
using platform::FileError;
using platform::JoinPath;

// The folders of the backup a run has made, so that the folders holding them are synced.
class Folders {
public:
  // Makes every folder of path (relative, below the game folder) that is missing. Stops at
  // anything but a folder on the way.
  Stop Make(const std::string& path) {
    std::string folder;
    for (std::size_t from = 0; from <= path.size();) {
      std::size_t to = path.find_first_of("/\\", from);
      if (to == std::string::npos)
        to = path.size();
      folder = JoinPath({folder, std::string_view(path).substr(from, to - from)});
      from = to + 1;
      if (std::find(known_.begin(), known_.end(), folder) != known_.end())
        continue;
      switch (platform::EntryAt(folder)) {
      case Entry::Folder:
        break;
      case Entry::Nothing: {
        FileError error;
        if (!platform::MakeFolder(folder, &error))
          return messages::NothingChanged(error);
        made_in_.push_back(platform::FolderOf(folder));
        break;
      }
      default:
        return messages::BackupInTheWay(folder, /*wanted_folder=*/true);
      }
      known_.push_back(folder);
    }
    return std::nullopt;
  }

  // The folders that received a new folder.
  const std::vector<std::string>& MadeIn() const { return made_in_; }

private:
  std::vector<std::string> known_;   // folders that stand
  std::vector<std::string> made_in_; // where folders were made
};

void Add(std::vector<std::string>& folders, const std::string& folder) {
  if (std::find(folders.begin(), folders.end(), folder) == folders.end())
    folders.push_back(folder);
}

} // namespace

bool IsBackupFolder(const std::string& folder) {
  return platform::SameNameIgnoringCase(platform::NameOf(folder), BackupFolderName);
}

std::string CopyPathOf(const std::string& path) {
  return JoinPath({BackupFolderName, path});
}

std::string KeptCopyOf(const std::string& path) {
  const std::string copy = CopyPathOf(path);
  return platform::EntryAt(copy) == Entry::File ? copy : "";
}

Stop TakeRunLock(std::unique_ptr<platform::Lock>* lock) {
  const std::string path = JoinPath({BackupFolderName, "~lock"});
  if (Stop stop = OnlyRoots({path}))
    return stop;
  Folders folders;
  if (Stop stop = folders.Make(BackupFolderName))
    return stop;
  // The copies to come must not go with the folder that holds them.
  for (const std::string& folder : folders.MadeIn()) {
    FileError error;
    if (!platform::SyncFolder(folder, &error)) {
      error.path = platform::CurrentFolder(); // the game folder, by a name the player knows
      return messages::NothingChanged(error);
    }
  }
  FileError error;
  switch (platform::Lock::Take(path, lock, &error)) {
  case platform::Lock::Outcome::Held:
    break;
  case platform::Lock::Outcome::Unsupported:
    return std::nullopt;
  case platform::Lock::Outcome::Taken:
    return messages::AlreadyRunning();
  case platform::Lock::Outcome::Failed:
    return messages::NothingChanged(error);
  }
  return std::nullopt;
}

Stop KeepOriginals(const std::vector<Replacing>& files) {
  Folders folders;
  std::vector<std::string> received;
  for (const Replacing& replacing : files) {
    const GameFile* file = replacing.file;
    // The folders first: through a link among them a copy's path could be the game's file.
    const std::string folder = JoinPath({BackupFolderName, file->folder});
    if (Stop stop = folders.Make(folder))
      return stop;
    const std::string copy = CopyPathOf(file->path);
    const Entry there = platform::EntryAt(copy);
    if (there != Entry::File && there != Entry::Nothing)
      return messages::BackupInTheWay(copy, /*wanted_folder=*/false);
    // A file a run changed is no original: its copy, if there is one, stays as it is.
    FileError error;
    bool original = false;
    if (!IsOriginal(*file, &original, &error))
      return messages::NothingChanged(error);
    if (!original)
      continue;
    // The copy of an original that differs is of an earlier release of the game.
    bool same = false;
    if (there == Entry::File && !SameBytes(file->path, copy, &same, &error))
      return messages::NothingChanged(error);
    if (same)
      continue;
    std::unique_ptr<TempFile> temp = TempFile::Create(TempPathIn(folder, file->name), copy, &error);
    if (!temp)
      return messages::NothingChanged(error);
    if (!CopyInto(*replacing.original, temp->Stream(), &error))
      return messages::NothingChanged(error);
    if (!temp->Finish(&error))
      return messages::NothingChanged(error);
    if (!(there == Entry::File ? temp->Keep(&error) : temp->KeepNew(&error)))
      return messages::NothingChanged(error);
    Add(received, folder);
  }
  for (const std::string& folder : folders.MadeIn())
    Add(received, folder);
  for (const std::string& folder : received) {
    FileError error;
    if (!platform::SyncFolder(folder, &error))
      return messages::NothingChanged(error);
  }
  return std::nullopt;
}
