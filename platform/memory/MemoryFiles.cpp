#include "platform/memory/MemoryFiles.h"

#include "platform/memory/Tree.h"

#include <algorithm>
#include <cerrno>

namespace platform::memory {
namespace {

// Finds path as Locate does, but as the tests' hands, which no permission stops.
int Find(std::string_view path, bool follow_last, Place* place) {
  TheTree().unrestricted = true;
  const int code = Locate(path, follow_last, place);
  TheTree().unrestricted = false;
  return code;
}

// The folders on the way to the last part of path, made where missing.
int PutFoldersBefore(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0)
    return 0;
  // Mostly they are there already.
  Place place;
  if (Find(std::string_view(path).substr(0, slash), true, &place) == 0 && place.node &&
      place.node->kind == Kind::Folder)
    return 0;
  return PutFolders(path.substr(0, slash));
}

void Gather(const NodePtr& folder, const std::string& prefix, std::vector<Entry>* entries) {
  for (const auto& [name, node] : folder->entries) {
    const std::string path = prefix + name;
    const Entry::Kind kind = node->kind == Kind::File     ? Entry::File
                             : node->kind == Kind::Folder ? Entry::Folder
                                                          : Entry::Link;
    entries->push_back({kind, path, node->kind == Kind::Folder ? "" : node->bytes, node->mode});
    if (node->kind == Kind::Folder)
      Gather(node, path + "/", entries);
  }
}

} // namespace

void Clear() {
  Empty(TheTree());
}

int PutFolders(const std::string& path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    Place place;
    if (const int code = Find(part, true, &place))
      return code;
    if (!place.node)
      Enter(place.folder, place.name, MakeNode(Kind::Folder, 0755));
    else if (place.node->kind != Kind::Folder)
      return ENOTDIR;
    if (end == std::string::npos)
      return 0;
  }
}

int PutFile(const std::string& path, std::string_view bytes) {
  if (const int code = PutFoldersBefore(path))
    return code;
  Place place;
  if (const int code = Find(path, true, &place))
    return code;
  if (!place.node) {
    if (!place.folder)
      return EISDIR;
    place.node = MakeNode(Kind::File, 0644);
    Enter(place.folder, place.name, place.node);
  } else if (place.node->kind != Kind::File) {
    return EISDIR;
  }
  place.node->bytes = bytes;
  return 0;
}

int PutLink(const std::string& path, const std::string& target) {
  if (const int code = PutFoldersBefore(path))
    return code;
  Place place;
  if (const int code = Find(path, false, &place))
    return code;
  if (place.node || !place.folder)
    return EEXIST;
  const NodePtr link = MakeNode(Kind::Link, 0777);
  link->bytes = target;
  Enter(place.folder, place.name, link);
  return 0;
}

int SetMode(const std::string& path, unsigned mode) {
  Place place;
  if (const int code = Find(path, true, &place))
    return code;
  if (!place.node)
    return ENOENT;
  place.node->mode = mode & 07777;
  return 0;
}

int RemoveAll(const std::string& path) {
  Place place;
  if (const int code = Find(path, false, &place))
    return code == ENOENT ? 0 : code;
  if (!place.node)
    return 0;
  if (!place.folder)
    return EBUSY;
  place.folder->entries.erase(place.name);
  return 0;
}

int ChangeFolder(const std::string& path) {
  Place place;
  if (const int code = Find(path, true, &place))
    return code;
  if (!place.node)
    return ENOENT;
  if (place.node->kind != Kind::Folder)
    return ENOTDIR;
  TheTree().current = place.node;
  return 0;
}

int ReadFile(const std::string& path, std::string* bytes) {
  Place place;
  if (const int code = Find(path, true, &place))
    return code;
  if (!place.node)
    return ENOENT;
  if (place.node->kind != Kind::File)
    return EISDIR;
  *bytes = place.node->bytes;
  return 0;
}

bool Stands(const std::string& path) {
  Place place;
  return Find(path, false, &place) == 0 && place.node;
}

std::vector<Entry> Below(const std::string& folder) {
  std::vector<Entry> entries;
  Place place;
  if (Find(folder, true, &place) != 0 || !place.node || place.node->kind != Kind::Folder)
    return entries;
  Gather(place.node, "", &entries);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.path < b.path; });
  return entries;
}

std::size_t OpenFiles() {
  return TheTree().open.size();
}

} // namespace platform::memory
