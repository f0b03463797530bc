#pragma once

// Folder services: which folders a folder holds, and whether two paths name one file. The
// run needs both to find every string table of an installation, and to take a file that is
// reachable through two paths (a link, or another spelling of its name where case does not
// matter) only once.

#include "platform/File.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The names of the folders directly inside folder (links to folders count), sorted byte by
// byte. A folder that does not exist holds none. False, with error filled, when the folder
// exists but cannot be read.
bool ListFolders(const std::string& folder, std::vector<std::string>* names, FileError* error);

// What the system knows a file by, whatever path leads to it.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file (or folder) path names, following links; nullopt when it cannot be
// told.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// True when path itself is a symbolic link (or another reparse point), not what it names.
bool IsLink(const std::string& path);

// The file that path leads to through symbolic links at its last part, relative to the working
// folder, where each of them leads to a place inside the working folder: a relative link whose
// target, with "." and ".." taken as text, stays below it, or an absolute one that then begins
// with the working folder's path. path itself where it is no link, where a link leads out or
// to nothing, and on Windows.
std::string LinkedFileInside(const std::string& path);

// A symbolic link that leads out of the working folder, and the target it names.
struct LinkOut {
  std::string link; // relative to the working folder
  std::string target;
};
// The first link on the way to path, path itself included, that leads out of the working
// folder, by the same rule; a link that leads inside is followed to where it leads, and the
// links on the way there are looked at too. Nothing where there is none, and on Windows.
std::optional<LinkOut> FirstLinkOut(const std::string& path);

// What stands at path itself, a link not followed.
enum class Entry { Nothing, File, Folder, Link, Other };
Entry EntryAt(const std::string& path);

} // namespace platform
