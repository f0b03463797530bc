#include "platform/memory/Tree.h"

#include <cerrno>

namespace platform::memory {
namespace {

// As Linux: more links than this on the way to one file is a loop.
constexpr int MaxLinks = 40;

// The folder that holds folder; the root holds itself, and so does a folder no longer in the
// tree, which has nowhere to go back to.
NodePtr ParentOf(const NodePtr& folder) {
  const NodePtr parent = folder->parent.lock();
  return parent ? parent : folder;
}

// The parts of a path one by one, without the empty ones that "//" and a last "/" make.
class Parts {
public:
  explicit Parts(std::string_view path) : path_(path) { Skip(); }
  bool Done() const { return at_ >= path_.size(); }
  std::string_view Next() {
    std::size_t end = path_.find('/', at_);
    if (end == std::string_view::npos)
      end = path_.size();
    const std::string_view part = path_.substr(at_, end - at_);
    at_ = end;
    Skip();
    return part;
  }

private:
  void Skip() {
    while (at_ < path_.size() && path_[at_] == '/')
      ++at_;
  }
  std::string_view path_;
  std::size_t at_ = 0;
};

int Walk(const NodePtr& from, std::string_view path, bool follow_last, int& links, Place* place) {
  if (path.empty())
    return ENOENT;
  NodePtr at = path.front() == '/' ? TheTree().root : from;
  // "a/" names a folder, or a link to one, and nothing else.
  const bool folder_only = path.back() == '/';
  *place = {nullptr, "", at};
  for (Parts parts(path); !parts.Done();) {
    const std::string_view part = parts.Next();
    const bool last = parts.Done();
    if (!Allows(*at, MaySearch) && !TheTree().unrestricted)
      return EACCES;
    if (part == "." || part == "..") {
      at = part == "." ? at : ParentOf(at);
      *place = {nullptr, "", at};
      continue;
    }
    const auto found = at->entries.find(part);
    NodePtr node = found == at->entries.end() ? nullptr : found->second;
    if (node && node->kind == Kind::Link && (!last || follow_last || folder_only)) {
      if (++links > MaxLinks)
        return ELOOP;
      Place target;
      const std::string rest = last ? (folder_only ? "/" : "") : "";
      if (const int code = Walk(at, node->bytes + rest, true, links, &target))
        return code;
      if (last) {
        *place = target;
        return 0;
      }
      node = target.node;
    }
    if (last) {
      if (folder_only && node && node->kind != Kind::Folder)
        return ENOTDIR;
      *place = {at, std::string(part), node};
      return 0;
    }
    if (!node)
      return ENOENT;
    if (node->kind != Kind::Folder)
      return ENOTDIR;
    at = node;
    *place = {nullptr, "", at};
  }
  return 0;
}

} // namespace

void Empty(Tree& tree) {
  tree.root = std::make_shared<Node>();
  tree.root->kind = Kind::Folder;
  tree.root->mode = 0755;
  tree.root->index = tree.next_index++;
  tree.current = tree.root;
  tree.open.clear();
  tree.game_folders.clear();
}

Tree& TheTree() {
  static Tree tree = [] {
    Tree made;
    Empty(made);
    return made;
  }();
  return tree;
}

NodePtr MakeNode(Kind kind, unsigned mode) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->mode = mode;
  node->index = TheTree().next_index++;
  return node;
}

void Enter(const NodePtr& folder, const std::string& name, const NodePtr& node) {
  folder->entries[name] = node;
  if (node->kind == Kind::Folder) {
    node->parent = folder;
    node->name = name;
  }
}

int Locate(std::string_view path, bool follow_last, Place* place) {
  int links = 0;
  return Walk(TheTree().current, path, follow_last, links, place);
}

int FindAsTheRun(std::string_view path, bool follow_last, Place* place) {
  Tree& tree = TheTree();
  const std::size_t slash = path.rfind('/');
  if (!tree.game_folder_open || path.empty() || path.front() == '/' ||
      slash == std::string_view::npos || slash + 1 == path.size())
    return Locate(path, follow_last, place);
  const std::string_view folder_path = path.substr(0, slash);
  auto known = tree.game_folders.find(folder_path);
  if (known == tree.game_folders.end()) {
    Place folder;
    if (const int code = Locate(folder_path, true, &folder))
      return code;
    if (!folder.node)
      return ENOENT;
    if (folder.node->kind != Kind::Folder)
      return ENOTDIR;
    known = tree.game_folders.emplace(std::string(folder_path), folder.node).first;
  }
  int links = 0;
  return Walk(known->second, path.substr(slash + 1), follow_last, links, place);
}

void Remember(const std::string& path, const NodePtr& folder) {
  if (TheTree().game_folder_open)
    TheTree().game_folders[path] = folder;
}

bool InTree(const NodePtr& folder) {
  for (NodePtr at = folder; at != TheTree().root;) {
    const NodePtr parent = at->parent.lock();
    if (!parent)
      return false;
    const auto entry = parent->entries.find(at->name);
    if (entry == parent->entries.end() || entry->second != at)
      return false;
    at = parent;
  }
  return true;
}

std::string PathOf(const NodePtr& folder) {
  if (!InTree(folder))
    return {};
  std::string path;
  for (NodePtr at = folder; at != TheTree().root; at = at->parent.lock())
    path.insert(0, "/" + at->name);
  return path.empty() ? "/" : path;
}

} // namespace platform::memory
