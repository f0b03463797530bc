// The game folder as a descriptor, and how paths are found beneath it (Found.h).

#include "platform/GameFolder.h"

#include "platform/Path.h"
#include "platform/SystemFile.h"
#include "platform/posix/Found.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// A folder opened once: its descriptor, and where it is, relative to the game folder ("" for the
// game folder itself) or, outside it, as an absolute path.
struct Opened {
  int descriptor = -1;
  std::string real;
  bool outside = false;
  ~Opened() {
    if (descriptor >= 0)
      ::close(descriptor);
  }
};
using OpenedPtr = std::shared_ptr<const Opened>;

struct State {
  int error = 0;      // why the game folder could not be opened
  std::string root;   // its absolute path, as the system spells it
  bool roots = false; // the run has root's rights
  bool openat2 = false;
  // Every folder found so far, by the path it was asked for (links are aliases of their target).
  std::map<std::string, OpenedPtr, std::less<>> folders;
};
State* current = nullptr;

// As the system gives up on a chain of links.
constexpr int LongestChain = 40;

std::string Below(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Where a link in the folder at real (see Opened), naming target, leads: inside, relative to
// the game folder; or outside, as an absolute path.
struct Lead {
  bool inside = false;
  std::string path;
};
Lead LeadOf(const State& state, const Opened& folder, const std::string& target) {
  if (folder.outside)
    return {false, target.starts_with('/') ? target : folder.real + "/" + target};
  if (!target.starts_with('/')) {
    if (const auto parts = PathParts(Below(folder.real, target)))
      return {true, JoinedParts(*parts, parts->size())};
    return {false, Below(state.root + "/" + folder.real, target)};
  }
  if (const auto inside = InsideFolder(state.root, target))
    return {true, *inside};
  return {false, target};
}

bool IsLinkAt(int folder, const std::string& name) {
  struct stat status;
  return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(status.st_mode);
}

// Opens the folder name in folder, a link there not followed. openat2 also refuses to leave
// folder by any way at all, "/proc" links included.
int Step(const State& state, int folder, const std::string& name) {
  constexpr int Flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int descriptor;
  do {
    if (state.openat2) {
      open_how how{};
      how.flags = Flags;
      how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
      descriptor = static_cast<int>(::syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how));
    } else {
      descriptor = ::openat(folder, name.c_str(), Flags);
    }
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

int OpenOutside(const std::string& path, OpenedPtr* out) {
  auto opened = std::make_shared<Opened>();
  // The path is kept before the folder is opened: should memory run out, nothing is left open.
  opened->real = path;
  opened->descriptor = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (opened->descriptor < 0)
    return errno;
  opened->outside = true;
  *out = std::move(opened);
  return 0;
}

// The folder at path (relative to the game folder, already in parts) opened, from the nearest
// folder opened before.
int FindFolder(State& state, const std::vector<std::string>& parts, std::size_t count, int chain,
               OpenedPtr* out) {
  const std::string key = JoinedParts(parts, count);
  if (const auto known = state.folders.find(key); known != state.folders.end()) {
    *out = known->second;
    return 0;
  }
  if (chain > LongestChain)
    return ELOOP;
  OpenedPtr parent;
  if (const int code = FindFolder(state, parts, count - 1, chain, &parent))
    return code;
  const std::string& name = parts[count - 1];
  // Made before the folder is opened: should memory run out, no descriptor is left open.
  auto opened = std::make_shared<Opened>();
  OpenedPtr found;
  if (parent->outside) {
    opened->descriptor =
        ::openat(parent->descriptor, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened->descriptor < 0)
      return errno;
    opened->real = parent->real + "/" + name;
    opened->outside = true;
    found = std::move(opened);
  } else if (opened->descriptor = Step(state, parent->descriptor, name); opened->descriptor >= 0) {
    opened->real = Below(parent->real, name);
    found = std::move(opened);
  } else {
    const int code = errno;
    std::string target;
    if ((code != ENOTDIR && code != ELOOP && code != EXDEV) ||
        !IsLinkAt(parent->descriptor, name) ||
        sys::ReadLinkAt(parent->descriptor, name, &target) != 0)
      return code;
    const Lead lead = LeadOf(state, *parent, target);
    if (lead.inside) {
      const auto lead_parts = PathParts(lead.path);
      if (const int failed = FindFolder(state, *lead_parts, lead_parts->size(), chain + 1, &found))
        return failed;
    } else if (const int failed = OpenOutside(lead.path, &found)) {
      return failed;
    }
  }
  state.folders.emplace(key, found);
  *out = std::move(found);
  return 0;
}

int FindFrom(State& state, const std::string& path, sys::Use use, bool follow_last, int chain,
             sys::Found* found) {
  if (chain > LongestChain)
    return ELOOP;
  std::string inside = path;
  if (path.starts_with('/')) {
    Opened root;
    root.real = "";
    const Lead lead = LeadOf(state, root, path);
    if (!lead.inside) {
      if (use == sys::Use::Touch && state.roots)
        return EXDEV;
      *found = {AT_FDCWD, path, true};
      return 0;
    }
    inside = lead.path;
  }
  const auto parts = PathParts(inside);
  if (!parts) {
    if (use == sys::Use::Touch && state.roots)
      return EXDEV;
    *found = {AT_FDCWD, path, true};
    return 0;
  }
  // A folder opened before is that folder, whatever stands at its path by now.
  if (const auto known = state.folders.find(JoinedParts(*parts, parts->size()));
      follow_last && known != state.folders.end()) {
    if (known->second->outside && use == sys::Use::Touch && state.roots)
      return EXDEV;
    *found = {known->second->descriptor, ".", known->second->outside};
    return 0;
  }
  if (parts->empty()) {
    *found = {state.folders.at("")->descriptor, ".", false};
    return 0;
  }
  OpenedPtr folder;
  if (const int code = FindFolder(state, *parts, parts->size() - 1, chain, &folder))
    return code;
  if (folder->outside && use == sys::Use::Touch && state.roots)
    return EXDEV;
  *found = {folder->descriptor, parts->back(), folder->outside};
  std::string target;
  if (!follow_last || folder->outside || !IsLinkAt(folder->descriptor, found->name))
    return 0;
  if (const int code = sys::ReadLinkAt(folder->descriptor, found->name, &target))
    return code;
  const Lead lead = LeadOf(state, *folder, target);
  if (lead.inside)
    return FindFrom(state, lead.path.empty() ? "." : lead.path, use, true, chain + 1, found);
  if (use == sys::Use::Touch && state.roots)
    return EXDEV;
  *found = {AT_FDCWD, lead.path, true};
  return 0;
}

// Whether openat2 may be asked: the kernel may be older than 5.6, or a container's filter may
// refuse the call.
bool CanOpenBeneath(int folder) {
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long descriptor = ::syscall(SYS_openat2, folder, ".", &how, sizeof how);
  if (descriptor < 0)
    return false;
  ::close(static_cast<int>(descriptor));
  return true;
}

// Every folder of the run stays open for the run: with many scenarios that can be hundreds.
void AllowManyOpenFiles() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max &&
      limit.rlim_cur < 4096) {
    limit.rlim_cur = limit.rlim_max < 4096 ? limit.rlim_max : 4096;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

} // namespace

GameFolder::GameFolder() {
  if (current)
    return;
  opened_ = true;
  AllowManyOpenFiles();
  auto state = std::make_unique<State>();
  state->roots = ::geteuid() == 0;
  auto game = std::make_shared<Opened>();
  game->descriptor = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  state->root = sys::CurrentFolder();
  if (game->descriptor < 0 || state->root.empty())
    state->error = errno ? errno : ENOENT;
  else
    state->openat2 = CanOpenBeneath(game->descriptor);
  state->folders.emplace("", std::move(game));
  current = state.release();
}

GameFolder::~GameFolder() {
  if (!opened_)
    return;
  delete current;
  current = nullptr;
}

namespace sys {

int Find(const std::string& path, Use use, bool follow_last, Found* found) {
  if (!current) {
    *found = {AT_FDCWD, path, true};
    return 0;
  }
  if (current->error)
    return current->error;
  return FindFrom(*current, path, use, follow_last, 0, found);
}

int ReadLinkAt(int folder, const std::string& name, std::string* target) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length < 0)
      return errno;
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      *target = std::move(text);
      return 0;
    }
    text.resize(text.size() * 2);
  }
}

int Remember(const std::string& folder) {
  if (!current || current->error)
    return 0;
  const auto parts = PathParts(folder);
  OpenedPtr opened;
  return parts && !parts->empty() ? FindFolder(*current, *parts, parts->size(), 0, &opened) : 0;
}

} // namespace sys
} // namespace platform
