#include "Installation.h"

#include "Storage.h"

#include <algorithm>
#include <chrono>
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
  for (const auto& [path, bytes] : files)
    TestStorage.PutFile(root / PathOf(path).make_preferred(), bytes);
}

Files ReadFrom(const Storage& storage, const fs::path& root) {
  Files files;
  for (const Storage::Entry& entry : storage.Below(root)) {
    if (entry.kind == Storage::Entry::File)
      files[entry.path] = storage.Contents(root / PathOf(entry.path).make_preferred());
  }
  return files;
}

Files Read(const fs::path& root) {
  return ReadFrom(TestStorage, root);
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
  for (const Storage::Entry& entry : TestStorage.Below(root)) {
    const std::string& path = entry.path;
    // A run that stops may leave folders of the backup that it made for copies to come.
    const bool known =
        entry.kind == Storage::Entry::File ? expected.contains(path)
        : entry.kind == Storage::Entry::Folder
            ? folders.contains(path) || path == BackupFolder || path.starts_with(BackupOf(""))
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

ScratchFolder::ScratchFolder() : ScratchFolder(TestStorage.TemporaryFolder()) {}

ScratchFolder::ScratchFolder(const fs::path& parent) {
  std::random_device device;
  std::mt19937_64 pick(device() ^ static_cast<std::uint64_t>(
                                      std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = parent / ("quilmarch-installation-" + std::to_string(pick()));
    if (TestStorage.MakeFolders(candidate)) {
      path_ = TestStorage.Absolute(candidate);
      return;
    }
  }
  throw std::runtime_error("no fresh temporary folder");
}

ScratchFolder::~ScratchFolder() {
  if (entered_) {
    try {
      TestStorage.ChangeFolder(previous_);
    } catch (...) {
      // Left where it was: the folder goes anyway.
    }
  }
  TestStorage.RemoveAll(path_);
}

void ScratchFolder::Enter() {
  if (!entered_)
    previous_ = TestStorage.CurrentFolder();
  TestStorage.ChangeFolder(path_);
  entered_ = true;
}

GameFolder::GameFolder(const Files& files) {
  Write(files, folder_.Path());
  folder_.Enter();
}

} // namespace installation
