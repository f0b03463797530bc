#include "Installation.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace installation {

std::string BackupOf(const std::string& path) {
  return std::string(BackupFolder) + "/" + path;
}

std::string OldOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "~old-" + path
                                    : path.substr(0, slash + 1) + "~old-" + path.substr(slash + 1);
}

std::string TempOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  std::string temp = path.substr(0, name);
  temp += '~';
  temp += path.substr(name);
  return temp;
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Write(const Files& files, const fs::path& root) {
  for (const auto& [path, bytes] : files) {
    const fs::path where = root / fs::path(path).make_preferred();
    fs::create_directories(where.parent_path());
    std::ofstream out(where, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
      throw std::runtime_error("cannot write " + where.string());
  }
}

Files Read(const fs::path& root) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.is_symlink())
      continue;
    // In one piece: the sweeps read large installations hundreds of times.
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes(static_cast<std::size_t>(entry.file_size()), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in || in.peek() != std::ifstream::traits_type::eof())
      throw std::runtime_error("cannot read " + entry.path().string());
    files[fs::relative(entry.path(), root).generic_string()] = std::move(bytes);
  }
  return files;
}

std::vector<std::string> Temporaries(const Files& files) {
  std::vector<std::string> temporaries;
  for (const auto& [path, bytes] : files) {
    if (FileName(path).starts_with("~") && path != LockPath)
      temporaries.push_back(path);
  }
  return temporaries;
}

std::vector<std::string> Unexpected(const Files& expected, const fs::path& root) {
  std::set<std::string> folders;
  for (const auto& [path, bytes] : expected) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      folders.insert(path.substr(0, slash));
  }
  std::vector<std::string> unexpected;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(entry.path(), root).generic_string();
    // A run that stops may leave folders of the backup that it made for copies to come.
    const bool known = entry.is_symlink()        ? false
                       : entry.is_regular_file() ? expected.contains(path)
                       : entry.is_directory()    ? folders.contains(path) || path == BackupFolder ||
                                                    path.starts_with(BackupOf(""))
                                              : false;
    if (!known)
      unexpected.push_back(path);
  }
  std::sort(unexpected.begin(), unexpected.end());
  return unexpected;
}

std::string FirstDifference(const Files& actual, const Files& expected) {
  auto a = actual.begin();
  auto e = expected.begin();
  for (; a != actual.end() && e != expected.end(); ++a, ++e) {
    if (a->first != e->first)
      return a->first < e->first ? a->first + ": there, but not expected"
                                 : e->first + ": expected, but missing";
    if (a->second == e->second)
      continue;
    const auto [at, ignored] =
        std::mismatch(a->second.begin(), a->second.end(), e->second.begin(), e->second.end());
    return a->first + ": differs at byte " + std::to_string(at - a->second.begin()) + " (" +
           std::to_string(a->second.size()) + " bytes, expected " +
           std::to_string(e->second.size()) + ")";
  }
  if (a != actual.end())
    return a->first + ": there, but not expected";
  if (e != expected.end())
    return e->first + ": expected, but missing";
  return "";
}

ScratchFolder::ScratchFolder() : ScratchFolder(fs::temp_directory_path()) {}

ScratchFolder::ScratchFolder(const fs::path& parent) {
  std::random_device device;
  std::mt19937_64 pick(device() ^ static_cast<std::uint64_t>(
                                      std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = parent / ("quilmarch-installation-" + std::to_string(pick()));
    if (fs::create_directory(candidate)) {
      path_ = fs::absolute(candidate);
      return;
    }
  }
  throw std::runtime_error("no fresh temporary folder");
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (entered_)
    fs::current_path(previous_, ignored);
  // Tests take rights away; give them back, folders before what they hold, so that everything
  // can be removed.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void ScratchFolder::Enter() {
  if (!entered_)
    previous_ = fs::current_path();
  fs::current_path(path_);
  entered_ = true;
}

GameFolder::GameFolder(const Files& files) {
  Write(files, folder_.Path());
  folder_.Enter();
}

} // namespace installation
