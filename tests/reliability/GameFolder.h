#pragma once

// Game folders for the reliability tests: writing and reading the three data files, finding
// what else a run left beside them, and checking the promise that every data file holds
// either its old or its complete new content.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

// The three data files, in the run's order.
enum class DataFile { Civilisation, Personalities, GlStr };
inline constexpr std::array<DataFile, 3> AllDataFiles = {
    DataFile::Civilisation, DataFile::Personalities, DataFile::GlStr};

// "ctp2_data/default/gamedata/civilisation.txt" and so on, relative to the game folder.
std::string RelativePath(DataFile file);
// The same folder, "~" before the name.
std::string TemporaryPath(DataFile file);
// "civilisation.txt" and so on.
std::string FileName(DataFile file);

struct GameFiles {
  std::array<std::string, 3> content; // indexed by DataFile
  std::string& operator[](DataFile file) { return content[static_cast<int>(file)]; }
  const std::string& operator[](DataFile file) const { return content[static_cast<int>(file)]; }
  bool operator==(const GameFiles&) const = default;
};

// A fresh folder, removed with everything in it (permissions restored first). Under TMPDIR, or
// in memory (/dev/shm, when it has room) for tests that write many large games.
class ScratchFolder {
public:
  enum class Where { TemporaryFolder, Memory };
  explicit ScratchFolder(Where where = Where::TemporaryFolder);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// Writes the three files under folder, creating their folders.
void WriteGame(const std::string& folder, const GameFiles& files);
// Hard links the three data files of from into folder: for the many copies of one large game
// a sweep needs. Safe because the run never writes a data file, it renames over it.
void LinkGame(const std::string& from, const std::string& folder);
// Reads one data file; nullopt when it is missing or is no regular file.
std::optional<std::string> ReadDataFile(const std::string& folder, DataFile file);
// Everything in the three data folders other than the data files, relative to folder.
std::vector<std::string> StrayFiles(const std::string& folder);

// The sample game of examples/game.
GameFiles SampleGame();
// A game of the sample's layout with leader_records civilisations after the barbarians and a
// gl_str.txt of at least gl_str_bytes, holding old descriptions of earlier runs.
GameFiles SyntheticGame(std::size_t leader_records, std::size_t gl_str_bytes);

// The promise: each data file under folder holds exactly its old or its new content.
::testing::AssertionResult EachFileOldOrNew(const std::string& folder, const GameFiles& old_files,
                                            const GameFiles& new_files);
// Each data file under folder holds exactly what expected says.
::testing::AssertionResult GameHolds(const std::string& folder, const GameFiles& expected);

std::string ReadWholeFile(const std::string& path);

} // namespace reliability
