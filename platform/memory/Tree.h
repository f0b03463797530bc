#pragma once

// The file system in memory behind memory/SystemFile.cpp and the tests' view of it
// (MemoryFiles.h): folders, files, symbolic links and the open files, with the POSIX rules for
// finding what a path names. One process, one thread, like the file layer above it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform::memory {

enum class Kind { File, Folder, Link };

struct Node;
using NodePtr = std::shared_ptr<Node>;

struct Node {
  Kind kind = Kind::File;
  std::uint64_t index = 0; // unique for the life of the file system: the file's identity
  unsigned mode = 0;       // the permission bits; those of the owner are the ones that count
  std::string bytes;       // a file's contents; a link's target
  // A folder's entries, and where it stands itself (the root is its own parent). Files can
  // have many names (hard links), folders only one.
  std::map<std::string, NodePtr, std::less<>> entries;
  std::weak_ptr<Node> parent;
  std::string name;
  std::intptr_t lock_holder = 0; // the open file that holds the lock on this file; 0: none
};

// Where a path leads: the folder of its last part and that part's name, and what stands there
// (null when nothing does). A path whose last part names a folder itself ("/", ".", "a/..")
// has no folder to change: folder is null, node the folder named.
struct Place {
  NodePtr folder;
  std::string name;
  NodePtr node;
};

// An open file: the file (which lives on while open, whatever becomes of its names), where
// the next read or write starts, and whether it was opened for writing.
struct OpenFile {
  NodePtr node;
  std::int64_t position = 0;
  bool writable = false;
};

// Everything the file system holds: the tree, the working folder and the open files. An open
// file's number is never given again, so that using one after closing it fails.
struct Tree {
  NodePtr root;
  NodePtr current;
  std::uint64_t next_index = 1;
  std::map<std::intptr_t, OpenFile> open;
  std::intptr_t next_open = 3;
  // Set while the tests' hands (MemoryFiles.h) find their way, which no permission stops.
  bool unrestricted = false;
  // While a GameFolder is open: the folders the file services have found or made, by the path
  // they were asked for, each found once (platform/GameFolder.h).
  bool game_folder_open = false;
  std::map<std::string, NodePtr, std::less<>> game_folders;
};
Tree& TheTree();
// Leaves tree an empty root folder, the working folder, and no open file; the identities of
// the files to come are new ones.
void Empty(Tree& tree);

// A new node of kind with permissions mode, not yet in any folder.
NodePtr MakeNode(Kind kind, unsigned mode);
// Puts node into folder under name, replacing what stood there.
void Enter(const NodePtr& folder, const std::string& name, const NodePtr& node);

// Finds path as the system does: every part but the last must lead to a folder one may search,
// links followed on the way; follow_last decides whether a link in the last place is followed
// too. 0, or the error: ENOENT, ENOTDIR, ELOOP, EACCES.
int Locate(std::string_view path, bool follow_last, Place* place);

// Finds path as the file services do: while a GameFolder is open, the folder of its last part
// from the folders found before, whatever stands at their paths by now; else as Locate does.
int FindAsTheRun(std::string_view path, bool follow_last, Place* place);
// Keeps the folder just made at path for the rest of the GameFolder's time.
void Remember(const std::string& path, const NodePtr& folder);

// Permission bits of the owner, which every file here belongs to: the program runs as an
// ordinary user, the only one there is.
inline constexpr unsigned MayRead = 0400;
inline constexpr unsigned MayWrite = 0200;
inline constexpr unsigned MaySearch = 0100;
inline bool Allows(const Node& node, unsigned right) {
  return (node.mode & right) != 0;
}

// True while folder can be reached from the root.
bool InTree(const NodePtr& folder);
// The absolute path of a folder; empty once it is no longer in the tree.
std::string PathOf(const NodePtr& folder);

} // namespace platform::memory
