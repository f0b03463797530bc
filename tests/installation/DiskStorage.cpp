// The test support's installations on the disk, through std::filesystem.

#include "Storage.h"
#include "Utf8Path.h"

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace installation {
namespace {

using Entry = Storage::Entry;

void PutFile(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush())
    throw std::runtime_error("cannot write " + Utf8(file));
}

void PutLink(const fs::path& link, const fs::path& target) {
  fs::create_directories(link.parent_path());
  fs::create_symlink(target, link);
}

void SetPermissions(const fs::path& path, fs::perms permissions) {
  fs::permissions(path, permissions);
}

std::vector<Entry> Below(const fs::path& folder) {
  std::vector<Entry> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const Entry::Kind kind = entry.is_symlink()        ? Entry::Link
                             : entry.is_regular_file() ? Entry::File
                             : entry.is_directory()    ? Entry::Folder
                                                       : Entry::Other;
    // Lexically: fs::relative would follow a link and give the path of what it names.
    entries.push_back({kind, GenericUtf8(entry.path().lexically_relative(folder))});
  }
  return entries;
}

std::string Contents(const fs::path& file) {
  // In one piece: the sweeps read large installations hundreds of times.
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(fs::file_size(file)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in || in.peek() != std::ifstream::traits_type::eof())
    throw std::runtime_error("cannot read " + Utf8(file));
  return bytes;
}

bool MakeFolders(const fs::path& path) {
  return fs::create_directories(path);
}

void RemoveAll(const fs::path& folder) {
  std::error_code ignored;
  // Folders before what they hold, so that everything can be removed.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(folder, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(folder, ignored);
}

fs::path TemporaryFolder() {
  return fs::temp_directory_path();
}

fs::path Absolute(const fs::path& path) {
  return fs::absolute(path);
}

fs::path CurrentFolder() {
  return fs::current_path();
}

void ChangeFolder(const fs::path& folder) {
  fs::current_path(folder);
}

} // namespace

const Storage DiskStorage = {PutFile,  PutLink,       SetPermissions, Below,
                             Contents, MakeFolders,   RemoveAll,      TemporaryFolder,
                             Absolute, CurrentFolder, ChangeFolder};

} // namespace installation
