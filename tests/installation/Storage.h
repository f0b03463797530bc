#pragma once

// Where the test support keeps the installations it writes and reads: on the disk, or in the
// file system in memory that platform_files_in_memory works on. A test picks one by the library
// it links (installation_support or installation_support_in_memory), and runs unchanged on
// either. Failures throw std::runtime_error, but where said otherwise.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace installation {

struct Storage {
  // What stands below a folder: relative path ('/'-separated) and kind, links not followed.
  struct Entry {
    enum Kind { File, Folder, Link, Other } kind;
    std::string path;
  };
  using Path = std::filesystem::path;

  // The file with these bytes, folders made on the way.
  void (*PutFile)(const Path& file, std::string_view bytes);
  // A symbolic link naming target, which need not exist; folders made on the way.
  void (*PutLink)(const Path& link, const Path& target);
  // The permission bits of what path names, links followed.
  void (*SetPermissions)(const Path& path, std::filesystem::perms permissions);
  std::vector<Entry> (*Below)(const Path& folder);
  std::string (*Contents)(const Path& file);
  // Makes the folder path and the folders on the way; false when path already stands.
  bool (*MakeFolders)(const Path& path);
  // Removes folder and everything in it, after giving back the rights tests take away inside
  // it. Never throws.
  void (*RemoveAll)(const Path& folder);
  Path (*TemporaryFolder)();
  Path (*Absolute)(const Path& path);
  Path (*CurrentFolder)();
  void (*ChangeFolder)(const Path& folder);
};

// The disk, in every test: the project's own sample game is there.
extern const Storage DiskStorage;
// Where this test's installations are kept: DiskStorage (KeptOnDisk.cpp), or the file system
// in memory (MemoryStorage.cpp).
extern const Storage& TestStorage;

} // namespace installation
