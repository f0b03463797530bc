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

} // namespace

std::vector<std::string> NamedBeforeSynced(const std::vector<TracedCall>& calls,
                                           const Judged& judged) {
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!GivesANewName(calls[i], judged))
      continue;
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
  for (const auto& [identity, folder] : folders) {
    if (!folder.judged)
      continue;
    bool synced = false;
    for (std::size_t k = folder.last_new_name + 1; k < calls.size() && !synced; ++k)
      synced = calls[k].Succeeded() && Names(calls[k].With(Role::Syncs), identity);
    if (!synced) {
      const TracedCall& last = calls[folder.last_new_name];
      problems.push_back(
          "'" + std::filesystem::path(last.With(Role::NewName)->path).parent_path().string() +
          "' not synced after " + Show(last));
    }
  }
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
  }
  return problems;
}

} // namespace reliability
