#include "rewrite/Commit.h"

#include "platform/EndRequests.h"
#include "platform/File.h"
#include "rewrite/Copy.h"
#include "rewrite/RunMessages.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

namespace {

using platform::FileError;

// The steps of a commit that replaces what is named first. A file holding anything else (the
// run reads strategies.txt only) would go last.
constexpr std::array<Holds, 3> NamedFirstSteps = {Holds::Descriptions, Holds::Personalities,
                                                  Holds::Leaders};

std::size_t StepOf(Holds holds, Direction direction) {
  const auto at = static_cast<std::size_t>(
      std::find(NamedFirstSteps.begin(), NamedFirstSteps.end(), holds) - NamedFirstSteps.begin());
  if (at == NamedFirstSteps.size() || direction == Direction::NamedFirst)
    return at;
  return NamedFirstSteps.size() - 1 - at;
}

struct Entry {
  const GameFile* file = nullptr;
  TempFile* temp = nullptr;
  std::size_t step = 0;
  bool old_named = false; // its old name stands beside it
  // A copy at the old name, not a second name of the file itself: open while the commit lasts,
  // so that it can be synced before it is put back (Windows syncs only files open for writing).
  platform::FileHandle old_copy;
  bool replaced = false;
};

class Committing {
public:
  Committing(const std::vector<Replacing>& files, Direction direction) {
    entries_.reserve(files.size());
    // Step by step, each in the order given (no sort: one that buffers would allocate).
    for (std::size_t step = 0; step <= NamedFirstSteps.size(); ++step) {
      for (const Replacing& file : files) {
        if (StepOf(file.file->holds, direction) == step)
          entries_.push_back({file.file, file.temp, step, false, nullptr, false});
      }
    }
    // Nothing is allocated between the first replace and the last, but to tell what failed.
    folders_.reserve(files.size());
  }
  // Should an exception (memory running out) end the commit halfway, what was replaced is put
  // back all the same, and what the commit made is removed. A request to end waits for that:
  // the holder is a member, let go only after this has run.
  ~Committing();

  Committed Run();
  // Run returned: nothing is left for the destructor to do.
  void Over() { over_ = true; }

private:
  bool PutBack(Entry& entry, FileError* error);
  bool NameOld(Entry& entry, FileError* error);
  Committed PutBack(const FileError& error);
  // Puts back what was replaced, the last step first, each step's folders synced before the
  // next step is put back. A step that cannot be put back whole ends it: what it keeps new
  // needs the new versions of the steps before it. The first failure goes to trouble; returns
  // what the player must hear should a folder not be synced.
  Stop PutBackAll(FileError* trouble);
  // Syncs every folder in folders_, once each, and empties it; false, with the first failure
  // in error, when one could not be synced.
  bool SyncFolders(FileError* error);
  void AddFolder(const Entry& entry);
  // Removes the old names still standing and the new versions not kept; what the player must
  // hear about one that could not be removed.
  std::string Tidy();

  std::optional<platform::EndRequestsHeld> held_;
  std::vector<Entry> entries_;              // by step
  std::vector<const std::string*> folders_; // of one step, that received a rename
  bool over_ = false;                       // Run returned
};

Committing::~Committing() {
  if (over_)
    return;
  try {
    FileError ignored;
    // Every file new: the run is done, as it is when Run returns.
    const bool every = std::all_of(entries_.begin(), entries_.end(),
                                   [](const Entry& entry) { return entry.replaced; });
    if (!every)
      PutBackAll(&ignored);
    SyncFolders(&ignored);
    for (Entry& entry : entries_) {
      // Still new after putting back stopped: its old version stays under its old name, as a
      // crash leaves it.
      if (!every && entry.replaced) {
        entry.old_copy.reset();
        entry.old_named = false;
      }
    }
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
  if (!entry.old_copy->Flush()) {
    *error = *entry.old_copy->Error();
    return false;
  }
  return true;
}

bool Committing::SyncFolders(FileError* error) {
  // Every folder is tried, whatever an earlier one reported: each makes its renames last.
  bool synced = true;
  for (const std::string* folder : folders_) {
    FileError why;
    if (!platform::SyncFolder(*folder, &why) && synced) {
      *error = why;
      synced = false;
    }
  }
  folders_.clear();
  return synced;
}

void Committing::AddFolder(const Entry& entry) {
  const std::string* folder = &entry.file->folder;
  if (std::none_of(folders_.begin(), folders_.end(),
                   [folder](const std::string* added) { return *added == *folder; }))
    folders_.push_back(folder);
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

Stop Committing::PutBackAll(FileError* trouble) {
  Stop not_durable;
  bool failed = false;
  for (std::size_t end = entries_.size(); end > 0 && !failed;) {
    const std::size_t step = entries_[end - 1].step;
    std::size_t begin = end;
    while (begin > 0 && entries_[begin - 1].step == step)
      --begin;
    for (std::size_t i = end; i-- > begin;) {
      Entry& entry = entries_[i];
      if (!entry.replaced)
        continue;
      FileError why;
      if (PutBack(entry, &why)) {
        AddFolder(entry);
        continue;
      }
      if (!failed)
        *trouble = why;
      failed = true;
    }
    if (FileError why; !SyncFolders(&why) && !not_durable)
      not_durable = messages::NotDurable(why);
    end = begin;
  }
  return not_durable;
}

Committed Committing::PutBack(const FileError& error) {
  FileError trouble;
  const Stop not_durable = PutBackAll(&trouble);
  std::vector<std::string> still_new;
  for (const Entry& entry : entries_) {
    if (entry.replaced)
      still_new.push_back(entry.file->shown);
  }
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
  held_.emplace();
  FileError error;
  for (Entry& entry : entries_) {
    if (!NameOld(entry, &error))
      return {messages::NothingChanged(error) + Tidy(), false};
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    // A step's renames are on the disk before the next step's begin: unconfirmed, a power cut
    // could keep a later step without this one, and what was replaced goes back.
    if (i > 0 && entry.step != entries_[i - 1].step && !SyncFolders(&error))
      return PutBack(error);
    if (!entry.temp->Keep(&error)) {
      if (i == 0)
        return {messages::NothingChanged(error) + Tidy(), false};
      folders_.clear();
      return PutBack(error);
    }
    entry.replaced = true;
    AddFolder(entry);
  }
  // Every file new: the run is done, whatever the system could not confirm.
  Stop not_durable;
  if (!SyncFolders(&error))
    not_durable = messages::NotDurable(error);
  const std::string left = Tidy();
  if (not_durable)
    return {*not_durable + left, true};
  if (!left.empty())
    return {messages::Completed() + left, true};
  return {std::nullopt, true};
}

} // namespace

Committed Commit(const std::vector<Replacing>& files, Direction direction) {
  Committing committing(files, direction);
  Committed committed = committing.Run();
  committing.Over();
  return committed;
}
