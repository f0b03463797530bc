#include "rewrite/Commit.h"

#include "platform/EndRequests.h"
#include "platform/File.h"
#include "rewrite/Copy.h"
#include "rewrite/RunMessages.h"

#include <algorithm>
#include <exception>

namespace {

using platform::FileError;

struct Entry {
  const GameFile* file = nullptr;
  TempFile* temp = nullptr;
  bool step_ends = false;
  bool old_named = false; // its old name stands beside it
  // A copy at the old name, not a second name of the file itself: open while the commit lasts,
  // so that it can be synced before it is put back (Windows syncs only files open for writing).
  platform::FileHandle old_copy;
  bool replaced = false;
};

class Committing {
public:
  explicit Committing(const std::vector<Replacing>& files) {
    entries_.reserve(files.size());
    for (const Replacing& file : files)
      entries_.push_back({file.file, file.temp, file.step_ends, false, nullptr, false});
    // Nothing is allocated between the first replace and the last, but to tell what failed.
    folders_.reserve(files.size());
  }
  // Should an exception (memory running out) end the commit halfway, what was replaced is put
  // back all the same, and what the commit made is removed.
  ~Committing();

  Committed Run();
  // Run returned: nothing is left for the destructor to do.
  void Over() { over_ = true; }

private:
  bool PutBack(Entry& entry, FileError* error);
  bool NameOld(Entry& entry, FileError* error);
  Committed PutBack(std::size_t failed, const FileError& error);
  // Every folder that received a rename, each once; the first failure.
  Stop SyncFolders();
  // Removes the old names still standing and the new versions not kept; what the player must
  // hear about one that could not be removed.
  std::string Tidy();

  std::vector<Entry> entries_;
  std::vector<std::string> folders_; // that received a rename, in order
  bool over_ = false;                // Run returned
};

Committing::~Committing() {
  if (over_)
    return;
  try {
    const bool every = std::all_of(entries_.begin(), entries_.end(),
                                   [](const Entry& entry) { return entry.replaced; });
    for (std::size_t i = entries_.size(); !every && i-- > 0;) {
      FileError ignored;
      if (entries_[i].replaced)
        PutBack(entries_[i], &ignored);
    }
    SyncFolders();
    Tidy();
  } catch (...) {
    // Memory is gone: whatever is left is what a crash leaves, which the next run repairs.
  }
}

bool Committing::NameOld(Entry& entry, FileError* error) {
  const GameFile& file = *entry.file;
  // Whatever stands there was left by a run that was ended: a name of an old version, nobody's.
  if (!platform::DeleteFile(file.old_path, error, /*missing_ok=*/true))
    return false;
  if (platform::LinkFile(file.path, file.old_path, error)) {
    entry.old_named = true;
    return true;
  }
  if (error->cause != platform::Cause::Unsupported)
    return false;
  // No second names on this file system (FAT, some network folders): a copy stands in. It
  // serves this run only, should a replace fail, and is synced only then.
  entry.old_copy = platform::FileCreate(file.old_path, error, platform::CreateMode::Exclusive);
  if (!entry.old_copy)
    return false;
  entry.old_named = true;
  if (!CopyInto(file.path, *entry.old_copy, error))
    return false;
  if (!platform::TakeAttributes(*entry.old_copy, file.path, file.path) ||
      !entry.old_copy->Flush()) {
    *error = *entry.old_copy->Error();
    return false;
  }
  return true;
}

Stop Committing::SyncFolders() {
  // Every folder is tried, whatever an earlier one reported: each makes its renames last.
  Stop trouble;
  for (const std::string& folder : folders_) {
    FileError error;
    if (!platform::SyncFolder(folder, &error) && !trouble)
      trouble = messages::NotDurable(error);
  }
  return trouble;
}

std::string Committing::Tidy() {
  std::string trouble;
  const auto report = [&trouble](const FileError& error) {
    if (trouble.empty())
      trouble = messages::LeftBehind(error);
  };
  for (Entry& entry : entries_) {
    FileError error;
    if (entry.temp && !entry.temp->Done() && !entry.temp->Discard(&error))
      report(error);
    entry.old_copy.reset(); // Windows removes no file that is open
    if (entry.old_named) {
      entry.old_named = !platform::DeleteFile(entry.file->old_path, &error, /*missing_ok=*/true);
      if (entry.old_named)
        report(error);
    }
  }
  return trouble;
}

bool Committing::PutBack(Entry& entry, FileError* error) {
  if (entry.old_copy) {
    // Renamed over the file only once what it holds is on the disk.
    if (!entry.old_copy->Sync() || !entry.old_copy->Close()) {
      *error = *entry.old_copy->Error();
      return false;
    }
    entry.old_copy.reset();
  }
  if (!platform::RenameFile(entry.file->old_path, entry.file->path, error))
    return false;
  entry.replaced = entry.old_named = false;
  return true;
}

Committed Committing::PutBack(std::size_t failed, const FileError& error) {
  // In reverse order, each by renaming its old name over it.
  std::vector<std::string> still_new;
  FileError trouble;
  for (std::size_t i = failed; i-- > 0;) {
    Entry& entry = entries_[i];
    FileError why;
    if (PutBack(entry, &why))
      continue;
    if (still_new.empty())
      trouble = why;
    still_new.insert(still_new.begin(), entry.file->shown);
  }
  const Stop not_durable = SyncFolders();
  if (still_new.empty()) {
    const std::string left = Tidy();
    return {messages::PutBack(error, not_durable.has_value()) + left, false};
  }
  // New and old side by side: keep every version, the old under its old name and the new that
  // did not replace its file under its temporary name, and say which is which.
  std::vector<std::string> old_files, kept_new, kept_old;
  for (Entry& entry : entries_) {
    if (entry.replaced) {
      kept_old.push_back(entry.file->old_path);
      continue;
    }
    old_files.push_back(entry.file->shown);
    if (entry.temp && !entry.temp->Done()) {
      kept_new.push_back(entry.temp->Path());
      entry.temp->KeepInPlace();
    }
    FileError ignored;
    entry.old_copy.reset();
    if (entry.old_named && platform::DeleteFile(entry.file->old_path, &ignored, true))
      entry.old_named = false;
  }
  return {messages::PutBackFailed(error, trouble, still_new, old_files, kept_old, kept_new), false};
}

Committed Committing::Run() {
  const platform::EndRequestsHeld held;
  FileError error;
  Stop step_not_durable; // a sync between two steps that the system could not confirm
  for (Entry& entry : entries_) {
    if (!NameOld(entry, &error))
      return {messages::NothingChanged(error) + Tidy(), false};
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (!entry.temp->Keep(&error)) {
      if (i == 0)
        return {messages::NothingChanged(error) + Tidy(), false};
      return PutBack(i, error);
    }
    entry.replaced = true;
    if (std::find(folders_.begin(), folders_.end(), entry.file->folder) == folders_.end())
      folders_.push_back(entry.file->folder);
    if (entry.step_ends && i + 1 < entries_.size()) {
      if (Stop trouble = SyncFolders(); trouble && !step_not_durable)
        step_not_durable = trouble;
    }
  }
  // Every file new: the run is done, whatever the system could not confirm.
  Stop not_durable = SyncFolders();
  if (step_not_durable)
    not_durable = step_not_durable;
  const std::string left = Tidy();
  if (not_durable)
    return {*not_durable + left, true};
  if (!left.empty())
    return {messages::Completed() + left, true};
  return {std::nullopt, true};
}

} // namespace

Committed Commit(const std::vector<Replacing>& files) {
  Committing committing(files);
  Committed committed = committing.Run();
  committing.Over();
  return committed;
}
