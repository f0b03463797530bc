#include "GameFolder.h"

#include "platform/Path.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

fs::path FreshFolder() {
  std::random_device device;
  std::mt19937_64 pick(device() ^ static_cast<std::uint64_t>(
                                      std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("quilmarch-run-" + std::to_string(pick()));
    if (fs::create_directory(candidate))
      return candidate;
  }
  throw std::runtime_error("no fresh temporary folder");
}

std::string Join(std::initializer_list<const char*> parts) {
  fs::path path;
  for (const char* part : parts)
    path /= part;
  return path.make_preferred().string();
}

} // namespace

GameFolder::GameFolder() : previous_(fs::current_path()), root_(FreshFolder()) {
  fs::create_directories(root_ / "ctp2_data" / "default" / "gamedata");
  fs::create_directories(root_ / "ctp2_data" / "default" / "aidata");
  fs::create_directories(root_ / "ctp2_data" / "english" / "gamedata");
  fs::current_path(root_);
}

GameFolder::~GameFolder() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::remove_all(root_, ignored);
}

std::string GameFolder::Civilisation() {
  return Join({"ctp2_data", "default", "gamedata", "civilisation.txt"});
}
std::string GameFolder::Personalities() {
  return Join({"ctp2_data", "default", "aidata", "personalities.txt"});
}
std::string GameFolder::Descriptions() {
  return Join({"ctp2_data", "english", "gamedata", "gl_str.txt"});
}
std::string GameFolder::TempOf(const std::string& data_path) {
  const fs::path path(data_path);
  std::string name = "~";
  name += path.filename().string();
  return (path.parent_path() / name).string();
}

void GameFolder::Put(const run_model::Game& game) {
  Write(root_ / Civilisation(), game.civilisation);
  Write(root_ / Personalities(), game.personalities);
  Write(root_ / Descriptions(), game.descriptions);
}

run_model::Game GameFolder::Get() const {
  return {Read(root_ / Civilisation()), Read(root_ / Personalities()),
          Read(root_ / Descriptions())};
}

void GameFolder::Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

std::string GameFolder::Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> GameFolder::Files() const {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (!entry.is_directory())
      files.push_back(fs::relative(entry.path(), root_).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> GameFolder::Temporaries() const {
  std::vector<std::string> temps;
  for (const std::string& file : Files()) {
    if (fs::path(file).filename().string().starts_with("~"))
      temps.push_back(file);
  }
  return temps;
}

namespace {
// Resolved before any test changes the working directory: under Wine the temporary folder lies
// on another drive, where the source tree's absolute path would name nothing.
const fs::path kSampleRoot = fs::absolute(QUILMARCH_SAMPLE_GAME);
} // namespace

run_model::Game SampleGame() {
  static const run_model::Game sample{GameFolder::Read(kSampleRoot / GameFolder::Civilisation()),
                                      GameFolder::Read(kSampleRoot / GameFolder::Personalities()),
                                      GameFolder::Read(kSampleRoot / GameFolder::Descriptions())};
  return sample;
}

int OpenFileCount() {
  // Under Wine the listing is there but shows Wine's own descriptors, which come and go.
  if (platform::PathSeparator != '/')
    return -1;
  const fs::path listing = "/proc/self/fd";
  std::error_code error;
  if (!fs::is_directory(listing, error))
    return -1;
  int count = 0;
  for (auto it = fs::directory_iterator(listing, error); !error && it != fs::directory_iterator();
       it.increment(error))
    ++count;
  return error ? -1 : count;
}
