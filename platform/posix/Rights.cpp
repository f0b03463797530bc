// The POSIX half of whose rights a run uses.

#include "platform/Rights.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// The user database's entry of uid; nothing when it has none.
std::optional<struct passwd> EntryOf(uid_t uid, std::vector<char>& storage) {
  // The names in the entry handed back point into storage, so the caller must keep storage alive
  // and unchanged for as long as it uses the entry.
  storage.assign(16384, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  // ERANGE means the strings did not fit: the buffer doubles, 16384 to 32768 and so on. Any other
  // error leaves found null and counts as no entry.
  while (getpwuid_r(uid, &entry, storage.data(), storage.size(), &found) == ERANGE)
    storage.resize(storage.size() * 2);
  if (!found)
    return std::nullopt;
  return entry;
}

std::string NameOf(uid_t uid) {
  std::vector<char> storage;
  if (const auto entry = EntryOf(uid, storage))
    return entry->pw_name;
  return "the user with ID " + std::to_string(uid);
}

std::vector<gid_t> Groups() {
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0)
    groups.resize(static_cast<std::size_t>(std::max(getgroups(count, groups.data()), 0)));
  // Sorted and without duplicates, as in GroupsOf, so that the two lists can be compared with ==.
  // A failed getgroups gives an empty list, which never equals a wanted one.
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

// The groups the user database gives name, with group among them.
std::vector<gid_t> GroupsOf(const char* name, gid_t group) {
  int count = 64;
  std::vector<gid_t> groups;
  for (;;) {
    groups.resize(static_cast<std::size_t>(count));
    const int asked = count;
    if (getgrouplist(name, group, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      break;
    }
    // A list too short normally sets count to the number needed: with 70 groups, 64 fails and 70
    // fits. Where count did not grow, doubling it keeps the loop from asking the same again.
    if (count <= asked)
      count = asked * 2;
  }
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

OwnerChangeFailure Failed(const std::string& owner, const char* step, int code) {
  return {owner, step, std::strerror(code)};
}

} // namespace

// Nothing returned means either that the change is complete and confirmed or that none was needed.
// A failure part way does not undo the steps before it.
std::optional<OwnerChangeFailure> BecomeGameFolderOwner() {
  if (geteuid() != 0)
    return std::nullopt;
  struct stat folder {};
  if (stat(".", &folder) != 0)
    return Failed("its owner", "stat", errno);
  if (folder.st_uid == 0)
    return std::nullopt;
  const uid_t uid = folder.st_uid;
  std::vector<char> storage;
  const std::optional<struct passwd> entry = EntryOf(uid, storage);
  const std::string owner = entry ? entry->pw_name : NameOf(uid);
  // A user the system knows gets the groups it gives him; another only the folder's group.
  const gid_t gid = entry ? entry->pw_gid : folder.st_gid;
  std::vector<gid_t> wanted{gid};
  if (entry) {
    if (initgroups(entry->pw_name, gid) != 0)
      return Failed(owner, "initgroups", errno);
    // Asked of the user database separately, to be held against what the process really has at the
    // end.
    wanted = GroupsOf(entry->pw_name, gid);
  } else if (setgroups(1, &gid) != 0) {
    return Failed(owner, "setgroups", errno);
  }
  // The group first: once the user is changed, the group can no longer be.
  if (setresgid(gid, gid, gid) != 0)
    return Failed(owner, "setresgid", errno);
  // The saved ID goes too: with root left there, the process could take root's rights back.
  if (setresuid(uid, uid, uid) != 0)
    return Failed(owner, "setresuid", errno);
  // The IDs are read back rather than taken on trust from the calls' results. A mismatch sets no
  // errno, hence the fixed EPERM.
  uid_t real = 0, effective = 0, saved = 0;
  gid_t real_group = 0, effective_group = 0, saved_group = 0;
  if (getresuid(&real, &effective, &saved) != 0 || real != uid || effective != uid || saved != uid)
    return Failed(owner, "getresuid", EPERM);
  if (getresgid(&real_group, &effective_group, &saved_group) != 0 || real_group != gid ||
      effective_group != gid || saved_group != gid)
    return Failed(owner, "getresgid", EPERM);
  // A supplementary group left over from root would still open files to the run.
  if (Groups() != wanted)
    return Failed(owner, "getgroups", EPERM);
  return std::nullopt;
}

bool KeepsRootsRights() {
  return geteuid() == 0;
}

// Gives the first entry from the game folder down to path that another user owns; a run without
// root's rights is told nothing.
std::optional<NotRootsEntry> NotRoots(const std::string& path) {
  if (geteuid() != 0)
    return std::nullopt;
  // The game folder first, then each entry on the way, each as it stands.
  std::vector<std::string> on_the_way{"."};
  // For "a/b/c" the list becomes ".", "a", "a/b", "a/b/c"; at npos, substr takes the whole path.
  for (std::size_t at = path.find('/');; at = path.find('/', at + 1)) {
    if (path != "." && !path.empty())
      on_the_way.push_back(path.substr(0, at));
    if (at == std::string::npos)
      break;
  }
  for (const std::string& entry : on_the_way) {
    struct stat status {};
    // lstat judges a link by its own owner, not its target's. An entry that cannot be looked at
    // ends the search, with all before it root's.
    if (lstat(entry.c_str(), &status) != 0)
      return std::nullopt;
    if (status.st_uid != 0)
      return NotRootsEntry{entry, NameOf(status.st_uid)};
  }
  return std::nullopt;
}

} // namespace platform
