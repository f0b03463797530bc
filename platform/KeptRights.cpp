// Whose rights a run uses where the program keeps those it was started with: on Windows, where an
// elevated run stays elevated and files belong to whoever made them, and on the file system in
// memory, which has one user and no root.

#include "platform/Rights.h"

namespace platform {

std::optional<OwnerChangeFailure> BecomeGameFolderOwner() {
  return std::nullopt;
}

bool KeepsRootsRights() {
  return false;
}

std::optional<NotRootsEntry> NotRoots(const std::string& /*path*/) {
  return std::nullopt;
}

} // namespace platform
