// The game folder as the file system in memory has it: the folders found once while a run works
// in it (Tree.h). Nothing lies outside it to refuse: the tree has one user, who is not root.

#include "platform/GameFolder.h"

#include "platform/memory/Tree.h"

namespace platform {

GameFolder::GameFolder() {
  memory::Tree& tree = memory::TheTree();
  if (tree.game_folder_open)
    return;
  opened_ = true;
  tree.game_folders.clear();
  tree.game_folder_open = true;
}

GameFolder::~GameFolder() {
  if (!opened_)
    return;
  memory::Tree& tree = memory::TheTree();
  tree.game_folder_open = false;
  tree.game_folders.clear();
}

} // namespace platform
