#pragma once

// The tests' and fuzzers' hands on the file system in memory that the file services of
// platform_files_in_memory work on: putting files, folders and links in, taking rights away,
// and reading everything back, without passing the file layer or its fault seam. Paths are
// '/'-separated, relative to the working folder or absolute; every call returns 0 or an errno
// code, as the system half does.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::memory {

// Empties the file system: an empty root folder is the working folder, and no file is open.
void Clear();

// The file at path with these bytes, folders made on the way; a file that stands there (or that
// a link there names) gets them instead, as std::ofstream would give them.
int PutFile(const std::string& path, std::string_view bytes);
// A folder at path and every folder on the way that is missing.
int PutFolders(const std::string& path);
// A symbolic link at path naming target, as symlink(2) makes one: target is not looked at.
int PutLink(const std::string& path, const std::string& target);
// The permission bits of what path names (links followed), as chmod(2).
int SetMode(const std::string& path, unsigned mode);
// Removes what stands at path and, for a folder, everything in it; missing is no error.
int RemoveAll(const std::string& path);

// Makes the folder path the working folder, as chdir(2).
int ChangeFolder(const std::string& path);

// The bytes of the file path names (links followed).
int ReadFile(const std::string& path, std::string* bytes);
// True when anything, a dangling link included, stands at path.
bool Stands(const std::string& path);

// What stands below a folder.
struct Entry {
  enum Kind { File, Folder, Link } kind;
  std::string path;  // from the folder, '/'-separated
  std::string bytes; // a file's contents, a link's target
  unsigned mode = 0;
};
// Every entry below folder (links are listed, never followed), sorted by path; none when
// folder names no folder.
std::vector<Entry> Below(const std::string& folder);

// How many files the file services hold open now: none once a run is over.
std::size_t OpenFiles();

} // namespace platform::memory
