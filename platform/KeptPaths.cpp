// Where the file services keep going by paths: on Windows, where an elevated run on a folder
// another user may write is not a case, and on the file system in memory, which has nothing
// outside its game folder.

#include "platform/GameFolder.h"

namespace platform {

GameFolder::GameFolder() : opened_(false) {}
GameFolder::~GameFolder() = default;

} // namespace platform
