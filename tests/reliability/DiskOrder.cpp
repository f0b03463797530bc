#include "DiskOrder.h"

#include <filesystem>
#include <map>
#include <optional>

namespace reliability {
namespace {

bool Names(const Operand* operand, const std::optional<FileIdentity>& file) {
  return operand != nullptr && operand->file && file && *operand->file == *file;
}

bool GivesANewName(const TracedCall& call, const Judged& judged) {
  return call.Succeeded() && call.With(Role::NewName) != nullptr && judged(call);
}

// The folder that holds what a call's operand of role names, by its path.
std::string FolderOf(const TracedCall& call, Role role) {
  return std::filesystem::path(call.With(role)->path).parent_path().string();
}

// A successful sync of folder among calls (from, to).
bool SyncedBetween(const std::vector<TracedCall>& calls, const FileIdentity& folder,
                   std::size_t from, std::size_t to) {
  for (std::size_t k = from + 1; k < to && k < calls.size(); ++k) {
    if (calls[k].Succeeded() && Names(calls[k].With(Role::Syncs), folder))
      return true;
  }
  return false;
}

} // namespace

std::vector<std::string> NamedBeforeSynced(const std::vector<TracedCall>& calls,
                                           const Judged& judged) {
  std::vector<std::string> problems;
  bool judged_any = false;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!GivesANewName(calls[i], judged))
      continue;
    judged_any = true;
    const Operand* source = calls[i].With(Role::Source);
    if (source == nullptr || !source->file) {
      problems.push_back(Show(calls[i]) + ": which file it names is not known");
      continue;
    }
    // A change counts whether or not it succeeded: a failed write may still have written.
    const TracedCall* last_change = nullptr;
    bool synced = false;
    for (std::size_t k = 0; k < i; ++k) {
      if (Names(calls[k].With(Role::Changes), source->file)) {
        last_change = &calls[k];
        synced = false;
      } else if (calls[k].Succeeded() && Names(calls[k].With(Role::Syncs), source->file)) {
        synced = true;
      }
    }
    if (last_change && !synced)
      problems.push_back(Show(calls[i]) + ": not synced after " + Show(*last_change));
  }
  if (!judged_any)
    return {NothingToJudge};
  return problems;
}

std::vector<std::string> FoldersNotSyncedAfterNewNames(const std::vector<TracedCall>& calls,
                                                       const Judged& judged) {
  struct Folder {
    std::size_t last_new_name = 0;
    bool judged = false;
  };
  std::map<FileIdentity, Folder> folders;
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Operand* name = calls[i].With(Role::NewName);
    if (!calls[i].Succeeded() || name == nullptr)
      continue;
    if (!name->folder) {
      problems.push_back(Show(calls[i]) + ": which folder it names is not known");
      continue;
    }
    Folder& folder = folders[*name->folder];
    folder.last_new_name = i;
    folder.judged = folder.judged || judged(calls[i]);
  }
  bool judged_any = false;
  for (const auto& [identity, folder] : folders) {
    if (!folder.judged)
      continue;
    judged_any = true;
    if (!SyncedBetween(calls, identity, folder.last_new_name, calls.size())) {
      const TracedCall& last = calls[folder.last_new_name];
      problems.push_back("'" + FolderOf(last, Role::NewName) + "' not synced after " + Show(last));
    }
  }
  if (!judged_any && problems.empty())
    return {NothingToJudge};
  return problems;
}

std::vector<std::string> RemovedBeforeFoldersSynced(const std::vector<TracedCall>& calls,
                                                    const Judged& judged) {
  std::vector<std::string> problems;
  std::vector<std::size_t> named; // the judged calls that gave a new name so far
  bool judged_any = false;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (GivesANewName(calls[i], judged)) {
      named.push_back(i);
      continue;
    }
    if (!calls[i].Succeeded() || calls[i].With(Role::Removes) == nullptr || named.empty())
      continue;
    judged_any = true;
    // One line a removal: the first new name it came too soon after.
    for (const std::size_t at : named) {
      const Operand& name = *calls[at].With(Role::NewName);
      if (name.folder && SyncedBetween(calls, *name.folder, at, i))
        continue;
      problems.push_back(Show(calls[i]) + ": before '" + FolderOf(calls[at], Role::NewName) +
                         "' was synced after " + Show(calls[at]));
      break;
    }
  }
  if (!judged_any)
    return {NothingToJudge};
  return problems;
}

std::vector<std::string> NewFoldersNotSynced(const std::vector<TracedCall>& calls,
                                             const Judged& relied_on) {
  std::vector<std::string> problems;
  bool made_any = false;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!calls[i].Succeeded() || calls[i].makes != Makes::Folder)
      continue;
    made_any = true;
    const Operand& made = *calls[i].With(Role::NewName);
    if (!made.folder) {
      problems.push_back(Show(calls[i]) + ": which folder holds it is not known");
      continue;
    }
    std::size_t until = i + 1;
    while (until < calls.size() && !(calls[until].Succeeded() && relied_on(calls[until])))
      ++until;
    if (!SyncedBetween(calls, *made.folder, i, until)) {
      problems.push_back(
          "'" + FolderOf(calls[i], Role::NewName) + "' not synced after " + Show(calls[i]) +
          (until < calls.size() ? " and before " + Show(calls[until]) : std::string()));
    }
  }
  if (!made_any)
    return {NothingToJudge};
  return problems;
}

std::vector<std::string> StepsNotSyncedInOrder(const std::vector<TracedCall>& calls,
                                               const Step& step) {
  struct Unsynced {
    std::size_t call;
    int step;
  };
  std::vector<Unsynced> unsynced;    // new names whose folders were not synced since
  std::optional<std::size_t> latest; // the first call of the latest step so far
  std::vector<std::string> problems;
  bool judged = false;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const TracedCall& call = calls[i];
    if (!call.Succeeded())
      continue;
    if (const Operand* synced = call.With(Role::Syncs)) {
      std::erase_if(unsynced, [&](const Unsynced& earlier) {
        return Names(synced, calls[earlier.call].With(Role::NewName)->folder);
      });
      continue;
    }
    const Operand* name = call.With(Role::NewName);
    const int at = name ? step(call) : -1;
    if (at < 0)
      continue;
    if (latest && calls[*latest].Succeeded() && step(calls[*latest]) > at)
      problems.push_back(Show(call) + " after " + Show(calls[*latest]) + ", of a later step");
    if (!latest || step(calls[*latest]) < at)
      latest = i;
    for (const Unsynced& earlier : unsynced) {
      if (earlier.step < at)
        problems.push_back(Show(call) + " before the folder of " + Show(calls[earlier.call]) +
                           " was synced");
    }
    unsynced.push_back({i, at});
    judged = true;
  }
  if (!judged)
    problems.push_back(NothingToJudge);
  return problems;
}

} // namespace reliability
