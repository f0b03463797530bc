// Where the file services keep going by paths: on Windows, where an elevated run on a folder
// another user may write is not a case.

#include "platform/GameFolder.h"

namespace platform {

GameFolder::GameFolder() : opened_(false) {}
GameFolder::~GameFolder() = default;

} // namespace platform
