// The test support's installations in the file system in memory (platform/memory/), which the
// file services of platform_files_in_memory work on.

#include "Storage.h"

#include "platform/File.h"
#include "platform/memory/MemoryFiles.h"

#include <cstring>
#include <stdexcept>

namespace fs = std::filesystem;
namespace memory = platform::memory;

namespace installation {
namespace {

using Entry = Storage::Entry;

void Check(int code, const std::string& what, const fs::path& path) {
  if (code != 0)
    throw std::runtime_error("cannot " + what + " " + path.generic_string() +
                             " in memory: " + std::strerror(code));
}

void PutFile(const fs::path& file, std::string_view bytes) {
  Check(memory::PutFile(file.generic_string(), bytes), "write", file);
}

void PutLink(const fs::path& link, const fs::path& target) {
  Check(memory::PutLink(link.generic_string(), target.generic_string()), "link", link);
}

void SetPermissions(const fs::path& path, fs::perms permissions) {
  Check(memory::SetMode(path.generic_string(), static_cast<unsigned>(permissions)), "change", path);
}

std::vector<Entry> Below(const fs::path& folder) {
  std::vector<Entry> entries;
  for (memory::Entry& entry : memory::Below(folder.generic_string())) {
    const Entry::Kind kind = entry.kind == memory::Entry::File     ? Entry::File
                             : entry.kind == memory::Entry::Folder ? Entry::Folder
                                                                   : Entry::Link;
    entries.push_back({kind, std::move(entry.path)});
  }
  return entries;
}

std::string Contents(const fs::path& file) {
  std::string bytes;
  Check(memory::ReadFile(file.generic_string(), &bytes), "read", file);
  return bytes;
}

bool MakeFolders(const fs::path& path) {
  if (memory::Stands(path.generic_string()))
    return false;
  Check(memory::PutFolders(path.generic_string()), "make", path);
  return true;
}

void RemoveAll(const fs::path& folder) {
  memory::RemoveAll(folder.generic_string()); // no right stops the tests' hands
}

fs::path TemporaryFolder() {
  return "/tmp";
}

fs::path CurrentFolder() {
  return platform::CurrentFolder();
}

fs::path Absolute(const fs::path& path) {
  return path.is_absolute() ? path : CurrentFolder() / path;
}

void ChangeFolder(const fs::path& folder) {
  Check(memory::ChangeFolder(folder.generic_string()), "enter", folder);
}

} // namespace

const Storage MemoryStorage = {PutFile,  PutLink,       SetPermissions, Below,
                               Contents, MakeFolders,   RemoveAll,      TemporaryFolder,
                               Absolute, CurrentFolder, ChangeFolder};
const Storage& TestStorage = MemoryStorage;

} // namespace installation
