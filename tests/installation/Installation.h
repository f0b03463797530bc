#pragma once

// A game installation as the tests see it: every file of a game folder, by its path relative
// to the folder (parts joined with '/', whatever the platform), with its exact bytes. Written
// to a folder and read back whole, so that a test can compare everything a run left: on the
// disk, or in the file system in memory for a test linked to installation_support_in_memory
// (Storage.h).

#include "Utf8Path.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace installation {

using Files = std::map<std::string, std::string>;

// The three files every run rewrites, and the one it reads in the nested layout.
inline constexpr const char* CivilisationPath = "ctp2_data/default/gamedata/civilisation.txt";
inline constexpr const char* PersonalitiesPath = "ctp2_data/default/aidata/personalities.txt";
inline constexpr const char* EnglishTablePath = "ctp2_data/english/gamedata/gl_str.txt";
inline constexpr const char* StrategiesPath = "ctp2_data/default/aidata/strategies.txt";

// Where a run keeps the originals of the files it replaces, beside ctp2_data, and the lock that
// keeps a second copy of the program away while one runs.
inline constexpr const char* BackupFolder = "quilmarch-backup";
inline constexpr const char* LockPath = "quilmarch-backup/~lock";
// The copy of the file at path in the backup.
std::string BackupOf(const std::string& path);

// The run's temporary file for a data file: "~" before the name, in the same folder.
std::string TempOf(const std::string& path);
// The second name a data file has while a run replaces it: "~old-" before the name.
std::string OldOf(const std::string& path);
// The last part of a path ("gl_str.txt").
std::string FileName(const std::string& path);

// Writes every file under root, creating the folders on the way; throws when one cannot be
// written.
void Write(const Files& files, const std::filesystem::path& root);
// Every regular file below root (links are not followed), by '/'-separated relative path.
Files Read(const std::filesystem::path& root);
struct Storage;
// The same from storage, wherever the test keeps its installations (Storage.h).
Files ReadFrom(const Storage& storage, const std::filesystem::path& root);

// The paths whose file name begins with "~": temporary files of a run (the lock is none).
std::vector<std::string> Temporaries(const Files& files);
// What stands below root besides the files of expected and the folders that hold them: files
// a run left, links, empty folders (but for those of the backup, which a run that stopped may
// have made for copies to come). Relative, '/'-separated, sorted.
std::vector<std::string> Unexpected(const Files& expected, const std::filesystem::path& root);

// Where two installations first differ: the first path (in path order) that one lacks or whose
// bytes differ, and the byte offset; empty when they are equal.
std::string FirstDifference(const Files& actual, const Files& expected);

// A fresh empty folder in the system's temporary folder (or in parent), removed with everything
// in it at the end, whatever permissions a test took away inside it. Enter() makes it the
// working directory until the object goes (the run works on the current directory).
class ScratchFolder {
public:
  ScratchFolder();
  explicit ScratchFolder(const std::filesystem::path& parent);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Enter();

private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool entered_ = false;
};

// A game folder for one test: the files written into a fresh scratch folder, which is the
// working directory while the object lives (the run works on the current directory).
class GameFolder {
public:
  explicit GameFolder(const Files& files);
  const std::filesystem::path& Root() const { return folder_.Path(); }
  // Every file as it stands now.
  Files Now() const { return Read(folder_.Path()); }
  std::vector<std::string> Temporaries() const { return installation::Temporaries(Now()); }

private:
  ScratchFolder folder_;
};

} // namespace installation
