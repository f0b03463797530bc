#include "rewrite/Restore.h"

#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/GameFolder.h"
#include "platform/Lock.h"
#include "platform/Rights.h"
#include "rewrite/Backup.h"
#include "rewrite/Commit.h"
#include "rewrite/Copy.h"
#include "rewrite/Original.h"
#include "rewrite/RunMessages.h"
#include "rewrite/TempFile.h"

#include <memory>

namespace {

using platform::FileError;

RestoreReport Stopped(const std::string& why) {
  RestoreReport report;
  report.stop = why;
  return report;
}

// A file a run changed, as the backup tells it from the game's own. Stops on a read that fails.
Stop NamesGenerated(const std::string& path, const std::string& name, bool* generated) {
  FileError error;
  bool original = true;
  if (!IsOriginal(path, name, &original, &error))
    return messages::NothingChanged(error);
  *generated = !original;
  return std::nullopt;
}

struct Plan {
  std::vector<const GameFile*> back;    // changed, with an original copy: in restore order
  std::vector<const GameFile*> missing; // changed, without one
  std::vector<const GameFile*> rest;    // as they are
};

bool Among(const std::vector<const GameFile*>& files, const GameFile& file) {
  for (const GameFile* each : files)
    if (each == &file)
      return true;
  return false;
}

Stop Survey(const Installation& installation, Plan* plan) {
  std::vector<const GameFile*> files = {&installation.civilisation, &installation.personalities,
                                        &installation.english};
  for (const GameFile& table : installation.tables)
    files.push_back(&table);
  for (const GameFile* file : files) {
    if (!platform::FileExists(file->path))
      continue;
    bool changed = false;
    if (Stop stop = NamesGenerated(file->path, file->name, &changed))
      return stop;
    if (!changed) {
      plan->rest.push_back(file);
      continue;
    }
    // A copy that a run changed is no original: putting it back would undo nothing.
    const std::string copy = KeptCopyOf(file->path);
    bool copy_changed = false;
    if (!copy.empty())
      if (Stop stop = NamesGenerated(copy, file->name, &copy_changed))
        return stop;
    (copy.empty() || copy_changed ? plan->missing : plan->back).push_back(file);
  }
  return std::nullopt;
}

// The game loads what is left when no leader names a personality that personalities.txt lacks
// and no record's description is missing from a table: a civilisation.txt that keeps the new
// names needs personalities.txt to keep the new records, and that one every table to keep the
// new descriptions.
Stop LeftLoadable(const Installation& installation, const Plan& plan) {
  const auto refuse = [](const GameFile& file) {
    return messages::RestoreWouldNotLoad(file.path, CopyPathOf(file.path));
  };
  if (Among(plan.missing, installation.civilisation) &&
      Among(plan.back, installation.personalities))
    return refuse(installation.civilisation);
  if (Among(plan.missing, installation.personalities)) {
    for (const GameFile* file : plan.back)
      if (file != &installation.civilisation)
        return refuse(installation.personalities);
  }
  return std::nullopt;
}

RestoreReport Locked() {
  std::unique_ptr<platform::Lock> lock;
  if (Stop stop = TakeRunLock(&lock))
    return Stopped(*stop);
  Installation installation = Installation::Main();
  if (Stop stop = FindTables(installation))
    return Stopped(*stop);
  Plan plan;
  if (Stop stop = Survey(installation, &plan))
    return Stopped(*stop);
  if (Stop stop = LeftLoadable(installation, plan))
    return Stopped(*stop);
  // A restore or run that was ended may have left the new version or the second name of a file
  // that stays as it is: nobody's now, under the lock. The commit sees to those of the others.
  for (const GameFile* file : plan.rest) {
    for (const std::string* left : {&file->temp_path, &file->old_path}) {
      FileError ignored; // what stays is harmless; a later restore or run tries again
      platform::DeleteFile(*left, &ignored, /*missing_ok=*/true);
    }
  }
  if (plan.back.empty()) {
    std::vector<std::string> missing;
    for (const GameFile* file : plan.missing)
      missing.push_back(file->path);
    return Stopped(messages::NothingToPutBack(missing));
  }

  std::vector<std::unique_ptr<TempFile>> temps;
  std::vector<Replacing> replacing;
  RestoreReport report;
  for (const GameFile* file : plan.back) {
    FileError error;
    std::unique_ptr<TempFile> temp = TempFile::Create(file->temp_path, file->path, &error);
    if (!temp)
      return Stopped(messages::NothingChanged(error));
    // The game's file as the player keeps it: its permissions and group.
    if (!CopyInto(CopyPathOf(file->path), temp->Stream(), &error))
      return Stopped(messages::NothingChanged(error));
    // Where it still stands: as copied, the copy's otherwise.
    if (platform::FileHandle current = platform::FileOpen(file->path, 0, &error)) {
      platform::TakeAttributes(temp->Stream(), *current);
      if (!current->Close())
        return Stopped(messages::NothingChanged(*current->Error()));
    } else if (error.cause != platform::Cause::NotFound) {
      return Stopped(messages::NothingChanged(error));
    }
    if (!temp->Finish(&error))
      return Stopped(messages::NothingChanged(error));
    replacing.push_back({file, temp.get()});
    temps.push_back(std::move(temp));
    report.put_back.push_back(file->shown);
  }
  // The originals name none of the personalities a run wrote: civilisation.txt first, then
  // personalities.txt, then the tables, each step on the disk before the next.
  const Committed committed = Commit(replacing, Direction::NamingFirst);
  report.stop = committed.stop;
  report.completed = committed.completed;
  return report;
}

} // namespace

RestoreReport RestoreOriginals() {
  // As for a run: root on another user's game folder puts back only what that user could.
  if (const auto failure = platform::BecomeGameFolderOwner())
    return Stopped(messages::NotTheOwner(*failure));
  const platform::GameFolder game_folder;
  if (IsBackupFolder(platform::CurrentFolder()))
    return Stopped(messages::InBackupFolder());
  if (platform::EntryAt(BackupFolderName) != platform::Entry::Folder)
    return Stopped(messages::NoBackup(platform::CurrentFolder()));
  return Locked();
}
