#include "GameFolder.h"

#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace reliability {
namespace {

const char* const Folders[] = {"ctp2_data/default/gamedata", "ctp2_data/default/aidata",
                               "ctp2_data/english/gamedata"};
const char* const Names[] = {"civilisation.txt", "personalities.txt", "gl_str.txt"};

std::string Describe(const std::optional<std::string>& content) {
  if (!content)
    return "missing";
  return std::to_string(content->size()) + " bytes";
}

// Where two texts first differ, for a failure message that can be acted on.
std::string FirstDifference(const std::string& actual, const std::string& wanted) {
  std::size_t at = 0;
  while (at < actual.size() && at < wanted.size() && actual[at] == wanted[at])
    ++at;
  return "first difference at byte " + std::to_string(at);
}

} // namespace

std::string RelativePath(DataFile file) {
  int i = static_cast<int>(file);
  return std::string(Folders[i]) + "/" + Names[i];
}

std::string TemporaryPath(DataFile file) {
  int i = static_cast<int>(file);
  return std::string(Folders[i]) + "/~" + Names[i];
}

std::string FileName(DataFile file) { return Names[static_cast<int>(file)]; }

ScratchFolder::ScratchFolder(Where where) {
  const char* base = std::getenv("TMPDIR");
  std::string folder = base && *base ? base : "/tmp";
  struct statvfs memory;
  if (where == Where::Memory && statvfs("/dev/shm", &memory) == 0 &&
      memory.f_bavail * memory.f_frsize >= (std::uint64_t{128} << 20) && access("/dev/shm", W_OK) == 0)
    folder = "/dev/shm";
  std::string pattern = folder + "/quilmarch-reliability.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Tests take permissions away; give them back so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void WriteGame(const std::string& folder, const GameFiles& files) {
  for (DataFile file : AllDataFiles) {
    fs::path path = fs::path(folder) / RelativePath(file);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << files[file];
    if (!out.flush())
      ADD_FAILURE() << "could not write " << path;
  }
}

void LinkGame(const std::string& from, const std::string& folder) {
  for (DataFile file : AllDataFiles) {
    fs::path path = fs::path(folder) / RelativePath(file);
    fs::create_directories(path.parent_path());
    std::error_code error;
    fs::create_hard_link(fs::path(from) / RelativePath(file), path, error);
    if (error)
      ADD_FAILURE() << "could not link " << path << ": " << error.message();
  }
}

std::string ReadWholeFile(const std::string& path) {
  // In one piece: the sweeps read large files hundreds of times.
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return bytes;
  std::error_code error;
  bytes.resize(static_cast<std::size_t>(fs::file_size(path, error)));
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

std::optional<std::string> ReadDataFile(const std::string& folder, DataFile file) {
  fs::path path = fs::path(folder) / RelativePath(file);
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error)))
    return std::nullopt;
  return ReadWholeFile(path.string());
}

std::vector<std::string> StrayFiles(const std::string& folder) {
  std::vector<std::string> stray;
  for (DataFile file : AllDataFiles) {
    fs::path data_folder = fs::path(folder) / RelativePath(file);
    data_folder = data_folder.parent_path();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(data_folder, error)) {
      std::string name = entry.path().filename().string();
      bool data = false;
      for (const char* known : Names)
        data = data || name == known;
      if (!data)
        stray.push_back(fs::relative(entry.path(), folder).string());
    }
  }
  return stray;
}

GameFiles SampleGame() {
  GameFiles files;
  for (DataFile file : AllDataFiles)
    files[file] = ReadWholeFile(std::string(QUILMARCH_SAMPLE_GAME) + "/" + RelativePath(file));
  return files;
}

GameFiles SyntheticGame(std::size_t leader_records, std::size_t gl_str_bytes) {
  GameFiles files;
  std::string& civ = files[DataFile::Civilisation];
  civ = "# Civilisations of a synthetic game\r\n\r\n"
        "CIV_BARBARIANS {\r\n"
        "\tCIV_PERSONALITY_MALE \"PERSONALITY_RAIDER\"\r\n"
        "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_RAIDER\"\r\n"
        "\tCIV_CAPITAL \"Camp\"\r\n"
        "}\r\n";
  for (std::size_t i = 0; i < leader_records; ++i) {
    std::string n = std::to_string(i);
    civ += "\r\nCIV_PEOPLE_" + n + " {\r\n\tCIV_LEADER_NAME \"Leader " + n +
           "\"\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_OLD_" + n +
           "\"\r\n\tCIV_PERSONALITY_FEMALE \"PERSONALITY_OLD_" + n +
           "\"\r\n\tCIV_CITY_NAMES \"North " + n + "\" \"South " + n + "\"\r\n}\r\n";
  }

  std::string& pers = files[DataFile::Personalities];
  pers = "# Personalities of a synthetic game\r\n"
         "PERSONALITY_RAIDER {\r\n  Exploration: Wide\r\n  Conquest: Agressive\r\n"
         "  Description PERSONALITY_RAIDER_DESCRIPTION\r\n}\r\n";
  for (int i = 0; i < 20; ++i)
    pers += "\r\nPERSONALITY_OLD_" + std::to_string(i) +
            " {\r\n  Exploration: Minimal\r\n  Description PERSONALITY_OLD_DESCRIPTION\r\n}\r\n";

  std::string& gl = files[DataFile::GlStr];
  gl = "# Strings of a synthetic game\r\n"
       "STR_ABOUT\t\t\"A game\"\r\n"
       "PERSONALITY_RAIDER_DESCRIPTION\t\t\"Ruthless, Merciless Murderer\"\r\n";
  for (std::size_t i = 0; gl.size() < gl_str_bytes; ++i) {
    std::string n = std::to_string(i);
    gl += "STR_TEXT_" + n + "\t\t\"Some words of string number " + n + "\"\r\n";
    if (i % 500 == 0)
      gl += "PERSONALITY_OLD_" + n + "_DESCRIPTION \"Withdrawn, Pacifist\"\r\n";
  }
  return files;
}

::testing::AssertionResult EachFileOldOrNew(const std::string& folder, const GameFiles& old_files,
                                            const GameFiles& new_files) {
  for (DataFile file : AllDataFiles) {
    std::optional<std::string> now = ReadDataFile(folder, file);
    if (!now || (*now != old_files[file] && *now != new_files[file]))
      return ::testing::AssertionFailure()
             << FileName(file) << " is neither old nor new: " << Describe(now) << ", old "
             << old_files[file].size() << ", new " << new_files[file].size()
             << (now ? ", " + FirstDifference(*now, old_files[file]) + " from the old" : "");
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameHolds(const std::string& folder, const GameFiles& expected) {
  for (DataFile file : AllDataFiles) {
    std::optional<std::string> now = ReadDataFile(folder, file);
    if (!now || *now != expected[file])
      return ::testing::AssertionFailure()
             << FileName(file) << ": " << Describe(now) << ", expected " << expected[file].size()
             << " bytes" << (now ? ", " + FirstDifference(*now, expected[file]) : "");
  }
  return ::testing::AssertionSuccess();
}

} // namespace reliability
