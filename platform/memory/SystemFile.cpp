// The system half of the file services over the file system in memory (Tree.h), for the fuzzers
// and the fault sweep: what the POSIX half does on Linux, without a system call. It fails with
// errno's codes, so the POSIX error classes (posix/Errors.cpp) serve it too. The program runs
// as an ordinary user here: permissions are never overruled.

#include "platform/SystemFile.h"
#include "platform/memory/Tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::sys {
namespace {

using memory::Kind;
using memory::NodePtr;
using memory::Place;
using memory::TheTree;

// A volume of its own, so that no identity here equals one on a disk.
constexpr std::uint64_t Volume = 0x6d656d6f7279; // "memory"

// New files as open(2) makes them under the usual umask of 022.
constexpr unsigned FileMode = 0644;
constexpr unsigned FolderMode = 0755;

memory::OpenFile* Opened(Native file) {
  const auto found = TheTree().open.find(file);
  return found == TheTree().open.end() ? nullptr : &found->second;
}

Native Open(const NodePtr& node, bool writable) {
  const Native number = TheTree().next_open++;
  TheTree().open[number] = {node, 0, writable};
  return number;
}

// 0 when entries may be made or removed in folder: it is still in the tree and the user may
// write and search it.
int MayChange(const NodePtr& folder) {
  if (!memory::InTree(folder))
    return ENOENT;
  return memory::Allows(*folder, memory::MayWrite) && memory::Allows(*folder, memory::MaySearch)
             ? 0
             : EACCES;
}

// What stands at path, links followed; null with the error when nothing does.
NodePtr Followed(const std::string& path, int* code) {
  Place place;
  *code = memory::FindAsTheRun(path, true, &place);
  if (*code == 0 && !place.node)
    *code = ENOENT;
  return *code == 0 ? place.node : nullptr;
}

// open(2) with O_RDWR | O_CREAT | O_NOFOLLOW, and O_TRUNC when truncate is set.
int OpenToWrite(const std::string& path, bool truncate, Native* file) {
  *file = NoNative;
  Place place;
  if (const int code = memory::FindAsTheRun(path, false, &place))
    return code;
  NodePtr node = place.node;
  if (!node) {
    if (const int code = MayChange(place.folder))
      return code;
    node = memory::MakeNode(Kind::File, FileMode);
    memory::Enter(place.folder, place.name, node);
  } else if (node->kind == Kind::Link) {
    return ELOOP;
  } else if (node->kind == Kind::Folder) {
    return EISDIR;
  } else if (!memory::Allows(*node, memory::MayWrite)) {
    return EACCES;
  } else if (truncate) {
    node->bytes.clear();
  }
  *file = Open(node, true);
  return 0;
}

// rename(2), or with replace unset renameat2(2) with RENAME_NOREPLACE.
int Move(const std::string& from, const std::string& to, bool replace) {
  Place source, target;
  if (const int code = memory::FindAsTheRun(from, false, &source))
    return code;
  if (!source.node)
    return ENOENT;
  if (const int code = memory::FindAsTheRun(to, false, &target))
    return code;
  if (!source.folder || !target.folder)
    return EBUSY; // ".", ".." or "/"
  if (const int code = MayChange(source.folder))
    return code;
  if (const int code = MayChange(target.folder))
    return code;
  // A folder moved to another one has its way back up ("..") rewritten, which its rights guard.
  if (source.node->kind == Kind::Folder && source.folder != target.folder &&
      !memory::Allows(*source.node, memory::MayWrite))
    return EACCES;
  if (target.node) {
    if (!replace)
      return EEXIST;
    // Two names of one file: rename(2) leaves both.
    if (target.node == source.node)
      return 0;
    const bool folder = source.node->kind == Kind::Folder;
    if (folder && target.node->kind != Kind::Folder)
      return ENOTDIR;
    if (!folder && target.node->kind == Kind::Folder)
      return EISDIR;
    if (folder && !target.node->entries.empty())
      return ENOTEMPTY;
  }
  // A folder never goes inside itself.
  for (NodePtr at = target.folder; at; at = at == TheTree().root ? nullptr : at->parent.lock()) {
    if (at == source.node)
      return EINVAL;
  }
  const NodePtr moved = source.node;
  source.folder->entries.erase(source.name);
  memory::Enter(target.folder, target.name, moved);
  return 0;
}

} // namespace

int OpenForReading(const std::string& path, Native* file) {
  *file = NoNative;
  int code;
  const NodePtr node = Followed(path, &code);
  if (!node)
    return code;
  if (!memory::Allows(*node, memory::MayRead))
    return EACCES;
  *file = Open(node, false); // a folder opens too; reading it fails
  return 0;
}

int Create(const std::string& path, bool exclusive, Native* file) {
  if (exclusive) {
    Place place;
    if (const int code = memory::FindAsTheRun(path, false, &place)) {
      *file = NoNative;
      return code;
    }
    if (place.node) {
      *file = NoNative;
      return EEXIST; // anything at all, a dangling link included
    }
  }
  return OpenToWrite(path, true, file);
}

bool IsRegular(Native file) {
  memory::OpenFile* open = Opened(file);
  return open && open->node->kind == Kind::File;
}

int Read(Native file, void* buffer, std::size_t count, std::size_t* delivered) {
  *delivered = 0;
  memory::OpenFile* open = Opened(file);
  if (!open)
    return EBADF;
  if (open->node->kind == Kind::Folder)
    return EISDIR;
  const std::string& bytes = open->node->bytes;
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (open->position >= size)
    return 0;
  const std::size_t got = std::min(count, static_cast<std::size_t>(size - open->position));
  std::memcpy(buffer, bytes.data() + open->position, got);
  open->position += static_cast<std::int64_t>(got);
  *delivered = got;
  return 0;
}

int Write(Native file, const void* data, std::size_t count) {
  memory::OpenFile* open = Opened(file);
  if (!open || !open->writable)
    return EBADF;
  std::string& bytes = open->node->bytes;
  const auto at = static_cast<std::size_t>(open->position);
  if (bytes.size() < at + count)
    bytes.resize(at + count); // a write beyond the end leaves zeros before it
  std::memcpy(bytes.data() + at, data, count);
  open->position += static_cast<std::int64_t>(count);
  return 0;
}

int Seek(Native file, std::int64_t offset, int origin, std::int64_t* position) {
  memory::OpenFile* open = Opened(file);
  if (!open)
    return EBADF;
  std::int64_t base;
  switch (origin) {
  case 0:
    base = 0;
    break;
  case 1:
    base = open->position;
    break;
  case 2:
    base = static_cast<std::int64_t>(open->node->bytes.size());
    break;
  default:
    return EINVAL;
  }
  if (base + offset < 0)
    return EINVAL;
  open->position = base + offset;
  *position = open->position;
  return 0;
}

int Sync(Native file) {
  return Opened(file) ? 0 : EBADF;
}

int Close(Native file) {
  memory::OpenFile* open = Opened(file);
  if (!open)
    return EBADF;
  if (open->node->lock_holder == file)
    open->node->lock_holder = 0;
  TheTree().open.erase(file);
  return 0;
}

int Rename(const std::string& from, const std::string& to) {
  return Move(from, to, true);
}

int Remove(const std::string& path) {
  Place place;
  if (const int code = memory::FindAsTheRun(path, false, &place))
    return code;
  if (!place.node)
    return ENOENT;
  if (!place.folder || place.node->kind == Kind::Folder)
    return EISDIR;
  if (const int code = MayChange(place.folder))
    return code;
  place.folder->entries.erase(place.name); // an open file lives on without its name
  return 0;
}

bool IsRegularFile(const std::string& path) {
  int code;
  const NodePtr node = Followed(path, &code);
  return node && node->kind == Kind::File;
}

int Writable(const std::string& path) {
  int code;
  const NodePtr node = Followed(path, &code);
  if (!node)
    return code;
  return memory::Allows(*node, memory::MayWrite) ? 0 : EACCES;
}

int FolderWritable(const std::string& path) {
  int code;
  const NodePtr node = Followed(path, &code);
  if (!node)
    return code;
  return memory::Allows(*node, memory::MayWrite) && memory::Allows(*node, memory::MaySearch)
             ? 0
             : EACCES;
}

bool OwnerOf(const std::string& path, std::string* name, bool* ours) {
  int code;
  if (!Followed(path, &code))
    return false;
  *name = "player"; // every file here is the one user's
  *ours = true;
  return true;
}

int ListFolders(const std::string& folder, std::vector<std::string>* names) {
  int code;
  const NodePtr node = Followed(folder, &code);
  if (!node)
    return code == ENOENT || code == ENOTDIR ? 0 : code;
  if (node->kind != Kind::Folder)
    return 0;
  if (!memory::Allows(*node, memory::MayRead))
    return EACCES;
  // Against byte order, as no system promises any: the layer above must sort.
  for (auto entry = node->entries.rbegin(); entry != node->entries.rend(); ++entry) {
    const NodePtr found = Followed(folder + "/" + entry->first, &code);
    if (found && found->kind == Kind::Folder)
      names->push_back(entry->first);
  }
  return 0;
}

bool IsLink(const std::string& path) {
  Place place;
  return memory::FindAsTheRun(path, false, &place) == 0 && place.node && place.node->kind == Kind::Link;
}

bool Identity(const std::string& path, std::uint64_t* volume, std::uint64_t* index) {
  int code;
  const NodePtr node = Followed(path, &code);
  if (!node)
    return false;
  *volume = Volume;
  *index = node->index;
  return true;
}

int SyncFolder(const std::string& folder) {
  int code;
  const NodePtr node = Followed(folder, &code);
  if (!node)
    return code;
  if (node->kind != Kind::Folder)
    return ENOTDIR;
  return memory::Allows(*node, memory::MayRead) ? 0 : EACCES; // it is opened to be synced
}

int RenameNew(const std::string& from, const std::string& to) {
  return Move(from, to, false);
}

int Link(const std::string& from, const std::string& to) {
  Place source, target;
  // As link(2) on Linux: a link at from is given the second name, not what it names.
  if (const int code = memory::FindAsTheRun(from, false, &source))
    return code;
  if (!source.node)
    return ENOENT;
  if (source.node->kind == Kind::Folder)
    return EPERM;
  if (const int code = memory::FindAsTheRun(to, false, &target))
    return code;
  if (target.node || !target.folder)
    return EEXIST;
  if (const int code = MayChange(target.folder))
    return code;
  memory::Enter(target.folder, target.name, source.node);
  return 0;
}

int MakeFolder(const std::string& path) {
  Place place;
  if (const int code = memory::FindAsTheRun(path, false, &place))
    return code;
  if (place.node || !place.folder)
    return EEXIST;
  if (const int code = MayChange(place.folder))
    return code;
  const NodePtr folder = memory::MakeNode(Kind::Folder, FolderMode);
  memory::Enter(place.folder, place.name, folder);
  memory::Remember(path, folder);
  return 0;
}

int ReadLink(const std::string& path, std::string* target) {
  Place place;
  if (const int code = memory::FindAsTheRun(path, false, &place))
    return code;
  if (!place.node)
    return ENOENT;
  if (place.node->kind != Kind::Link)
    return EINVAL;
  *target = place.node->bytes;
  return 0;
}

Entry EntryAt(const std::string& path) {
  Place place;
  if (memory::FindAsTheRun(path, false, &place) != 0 || !place.node)
    return Entry::Nothing;
  switch (place.node->kind) {
  case Kind::File:
    return Entry::File;
  case Kind::Folder:
    return Entry::Folder;
  case Kind::Link:
    return Entry::Link;
  }
  return Entry::Other;
}

int TakeAttributes(Native file, Native like) {
  // Every file has the one user as its owner and group: only the permissions are taken.
  memory::OpenFile* open = Opened(file);
  memory::OpenFile* model = Opened(like);
  if (!open || !model)
    return EBADF;
  open->node->mode = model->node->mode & 0777;
  return 0;
}

int ProbeReplace(const std::string& /*path*/) {
  return 0;
}

int ProbeInUse(const std::string& /*path*/) {
  return 0; // as on POSIX: no share modes, nothing holds a file
}

int Lock(const std::string& path, Native* lock) {
  // flock(2): the lock of one open file, refused to every other, in this process too.
  if (const int code = OpenToWrite(path, false, lock))
    return code;
  const NodePtr& node = Opened(*lock)->node;
  if (node->lock_holder != 0) {
    Close(*lock);
    *lock = NoNative;
    return EWOULDBLOCK;
  }
  node->lock_holder = *lock;
  return 0;
}

std::string CurrentFolder() {
  return memory::PathOf(TheTree().current);
}

void Pause(int /*milliseconds*/) {
  // Nothing here passes by itself in a moment: there is nothing to wait for.
}

} // namespace platform::sys
