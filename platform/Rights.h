#pragma once

// Whose rights a run uses in the game folder, the working folder. Started by root on a folder
// that belongs to another user, the program becomes that user before it touches anything there,
// so that it does no more in it than the owner could: it reads no file the owner may not read
// and makes nothing the owner could not make. On a folder that is root's it keeps root's rights,
// and touches only what belongs to root (NotRoots). On Windows and for an ordinary user nothing
// changes.

#include <optional>
#include <string>

namespace platform {

// Why the program could not become the game folder's owner.
struct OwnerChangeFailure {
  std::string owner;  // the owner by name, or by number where the system knows no name
  std::string step;   // what the system refused, e.g. "setresuid"
  std::string reason; // the system's own message
};
// Becomes the owner of the working folder where root runs on another user's folder: the
// owner's groups (or the folder's group alone, for a user the system has no entry for), group
// and user, real, effective and saved alike, each read back. Nothing when that was done or
// nothing was to do.
std::optional<OwnerChangeFailure> BecomeGameFolderOwner();

// True when the run has root's rights: started by root on a folder that is root's.
bool KeepsRootsRights();

// What a run with root's rights must leave alone: the first entry on the way to path, path
// itself included (a link is not followed), that does not belong to root, and its owner.
// Nothing for a missing path, or when the run has an ordinary user's rights.
struct NotRootsEntry {
  std::string path;
  std::string owner;
};
std::optional<NotRootsEntry> NotRoots(const std::string& path);

} // namespace platform
