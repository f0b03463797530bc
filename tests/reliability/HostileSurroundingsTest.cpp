// Bad input and hostile surroundings: each row gives the run a game folder that is damaged or
// unfriendly in one way. Each gives a clear error box and changes nothing, or the result the
// same run gives in a sound folder; after either, every data file is old or new and nothing
// the run made is left behind.
//
// Permissions mean nothing to root, so the rows that depend on them run the run as the
// unprivileged user nobody (the tests themselves run as root in CI).

#include "ChildProcess.h"
#include "GameFolder.h"
#include "RunModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace reliability {
namespace {

constexpr std::uint32_t Seed = 31337;
constexpr unsigned Nobody = 65534;

// Either: damaged input may or may not hold what the run needs; the run must do what the
// whole-file model of the run's tests says.
enum class Outcome { Completes, Refuses, Either };

struct Surroundings {
  std::string folder;        // the game folder
  std::string outside;       // a folder beside it, for files the run must never touch
  const GameFiles& files;    // what was written before the setup
};

struct Row {
  const char* name;
  Outcome outcome;
  // Written into the game before the data files are (damaged input).
  std::function<void(GameFiles&)> damage;
  // Applied to the written folder (hostile surroundings).
  std::function<void(const Surroundings&)> setup;
  const char* named = nullptr; // the file the error box must name
  bool unprivileged = false;
  bool limit_file_size = false;
};

std::string Garbage(std::size_t size, unsigned seed) {
  std::mt19937 draw(seed);
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes.push_back(static_cast<char>(draw() & 0xff));
  return bytes;
}

// Every byte value, NUL first, then garbage, spliced into the middle of a file on a line of its
// own, where no marker of the run stands.
void Splice(std::string& content, unsigned seed) {
  std::string junk;
  for (int byte = 0; byte < 256; ++byte)
    junk.push_back(static_cast<char>(byte));
  junk += Garbage(512, seed);
  std::size_t middle = content.find("\r\n", content.size() / 2);
  content.insert(middle == std::string::npos ? content.size() : middle + 2, junk + "\r\n");
}

void MakeFolder(const Surroundings& s, DataFile file) {
  fs::path path = fs::path(s.folder) / RelativePath(file);
  fs::remove(path);
  fs::create_directory(path);
  fs::create_directory(path / "inside");
}

std::string PathOf(const Surroundings& s, DataFile file) {
  return s.folder + "/" + RelativePath(file);
}
std::string FolderOf(const Surroundings& s, DataFile file) {
  return fs::path(PathOf(s, file)).parent_path().string();
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"NulAndGarbageInCivilisation", Outcome::Either,
       [](GameFiles& f) { Splice(f[DataFile::Civilisation], 1); }, nullptr},
      {"NulAndGarbageInPersonalities", Outcome::Either,
       [](GameFiles& f) { Splice(f[DataFile::Personalities], 2); }, nullptr},
      {"NulAndGarbageInGlStr", Outcome::Either,
       [](GameFiles& f) { Splice(f[DataFile::GlStr], 3); }, nullptr},
      {"CivilisationIsNothingButGarbage", Outcome::Refuses,
       [](GameFiles& f) { f[DataFile::Civilisation] = Garbage(4096, 4); }, nullptr,
       "civilisation.txt"},
      {"PersonalitiesAndGlStrAreNothingButGarbage", Outcome::Either,
       [](GameFiles& f) {
         f[DataFile::Personalities] = Garbage(4096, 5);
         f[DataFile::GlStr] = Garbage(4096, 6);
       },
       nullptr},
      {"EmptyCivilisation", Outcome::Refuses,
       [](GameFiles& f) { f[DataFile::Civilisation].clear(); }, nullptr, "civilisation.txt"},
      {"CivilisationIsAFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { MakeFolder(s, DataFile::Civilisation); },
       "civilisation.txt"},
      {"PersonalitiesIsAFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { MakeFolder(s, DataFile::Personalities); },
       "personalities.txt"},
      {"GlStrIsAFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { MakeFolder(s, DataFile::GlStr); }, "gl_str.txt"},
      {"UnreadablePersonalities", Outcome::Refuses, nullptr,
       [](const Surroundings& s) {
         fs::permissions(PathOf(s, DataFile::Personalities), fs::perms::none);
       },
       "personalities.txt", true},
      {"UnreadableGlStr", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { fs::permissions(PathOf(s, DataFile::GlStr), fs::perms::none); },
       "gl_str.txt", true},
      {"ReadOnlyCivilisationFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) {
         fs::permissions(FolderOf(s, DataFile::Civilisation),
                         fs::perms::owner_read | fs::perms::owner_exec);
       },
       "civilisation.txt", true},
      {"ReadOnlyGlStrFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) {
         fs::permissions(FolderOf(s, DataFile::GlStr),
                         fs::perms::owner_read | fs::perms::owner_exec);
       },
       "gl_str.txt", true},
      {"NoRoomForTheLargestFile", Outcome::Refuses, nullptr, nullptr, nullptr, false, true},
      {"LinkPlantedAtATemporaryPath", Outcome::Completes, nullptr,
       [](const Surroundings& s) {
         fs::create_symlink(s.outside + "/victim.txt",
                            s.folder + "/" + TemporaryPath(DataFile::Civilisation));
       },
       nullptr},
      {"LinkToAMissingFileAtATemporaryPath", Outcome::Completes, nullptr,
       [](const Surroundings& s) {
         fs::create_symlink(s.outside + "/not-there.txt",
                            s.folder + "/" + TemporaryPath(DataFile::GlStr));
       },
       nullptr},
      {"StaleTemporaryFilesOfAKilledRun", Outcome::Completes, nullptr,
       [](const Surroundings& s) {
         for (DataFile file : AllDataFiles) {
           std::string stale = s.files[file] + s.files[file] + "half a line of an earlier r";
           std::FILE* out = std::fopen((s.folder + "/" + TemporaryPath(file)).c_str(), "wb");
           std::fwrite(stale.data(), 1, stale.size(), out);
           std::fclose(out);
         }
       },
       nullptr},
  };
  return rows;
}

// Gives the unprivileged user the game folder and a copy of the run's program it can reach:
// the build folder may lie under a home folder only root may enter.
std::string HandOver(const std::string& scratch, const std::string& game) {
  std::string program = scratch + "/quilmarch_run_child";
  fs::copy_file(QUILMARCH_RUN_CHILD, program, fs::copy_options::overwrite_existing);
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(scratch, fs::perms::owner_all | fs::perms::others_exec);
  for (const auto& entry : fs::recursive_directory_iterator(game))
    if (lchown(entry.path().c_str(), Nobody, Nobody) != 0)
      ADD_FAILURE() << "chown " << entry.path();
  if (chown(game.c_str(), Nobody, Nobody) != 0)
    ADD_FAILURE() << "chown " << game;
  return program;
}

std::vector<std::optional<std::string>> Snapshot(const std::string& folder) {
  std::vector<std::optional<std::string>> contents;
  for (DataFile file : AllDataFiles)
    contents.push_back(ReadDataFile(folder, file));
  return contents;
}

ChildOutcome SoundRun(const GameFiles& files, GameFiles& result) {
  ScratchFolder folder;
  WriteGame(folder.Path(), files);
  ChildOptions options;
  options.args = {QUILMARCH_RUN_CHILD, folder.Path(), std::to_string(Seed)};
  ChildOutcome outcome = RunChildProcess(options);
  for (DataFile file : AllDataFiles)
    result[file] = ReadDataFile(folder.Path(), file).value_or("");
  return outcome;
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostileSurroundings : public ::testing::TestWithParam<Row> {};

TEST_P(HostileSurroundings, GiveAClearErrorOrTheCorrectResultAndKeepEachFileOldOrNew) {
  const Row& row = GetParam();
  GameFiles files = SampleGame();
  ASSERT_FALSE(files[DataFile::Civilisation].empty()) << "no sample game";
  if (row.damage)
    row.damage(files);

  // What the same input gives in a sound folder, and what it should give.
  GameFiles sound;
  ChildOutcome sound_outcome = SoundRun(files, sound);
  const run_model::Result model = run_model::Model(
      {files[DataFile::Civilisation], files[DataFile::Personalities], files[DataFile::GlStr]},
      Seed);
  const bool model_completes = model.outcome == run_model::Outcome::Completed;
  if (row.outcome == Outcome::Either) {
    EXPECT_EQ(sound_outcome.exit_code, model_completes ? 0 : 1) << sound_outcome.output;
  }
  if (model_completes) {
    EXPECT_EQ(sound[DataFile::Civilisation], model.files.civilisation);
    EXPECT_EQ(sound[DataFile::Personalities], model.files.personalities);
    EXPECT_EQ(sound[DataFile::GlStr], model.files.descriptions);
  }
  DataFile largest = DataFile::Civilisation;
  for (DataFile file : AllDataFiles)
    if (sound[file].size() > sound[largest].size())
      largest = file;

  ScratchFolder scratch;
  std::string game = scratch.Path() + "/game";
  std::string outside = scratch.Path() + "/outside";
  fs::create_directories(outside);
  std::string victim_text = "a file of the player's that no run may write\n";
  {
    std::FILE* victim = std::fopen((outside + "/victim.txt").c_str(), "wb");
    std::fwrite(victim_text.data(), 1, victim_text.size(), victim);
    std::fclose(victim);
  }
  WriteGame(game, files);

  ChildOptions options;
  options.args = {QUILMARCH_RUN_CHILD, game, std::to_string(Seed)};
  bool as_nobody = row.unprivileged && geteuid() == 0;
  if (as_nobody) {
    options.args[0] = HandOver(scratch.Path(), game);
    options.as_user = Nobody;
  }
  if (row.limit_file_size)
    options.file_size_limit = sound[largest].size() - 1;
  Surroundings surroundings{game, outside, files};
  if (row.setup)
    row.setup(surroundings);

  const auto before = Snapshot(game);
  const auto stray_before = StrayFiles(game);
  ChildOutcome outcome = RunChildProcess(options);
  ASSERT_EQ(outcome.failure, "");
  ASSERT_TRUE(outcome.exited) << "the run died of signal " << outcome.signal << "\n"
                              << outcome.output;

  // Whatever happened, every data file is old or new.
  const auto after = Snapshot(game);
  for (std::size_t i = 0; i < after.size(); ++i) {
    bool as_before = after[i] == before[i];
    bool as_sound = after[i] == sound.content[i];
    EXPECT_TRUE(as_before || as_sound) << FileName(AllDataFiles[i]) << " is neither old nor new";
  }
  EXPECT_EQ(ReadWholeFile(outside + "/victim.txt"), victim_text);
  EXPECT_FALSE(fs::exists(outside + "/not-there.txt"));

  bool refused = row.outcome == Outcome::Refuses ||
                 (row.outcome == Outcome::Either && outcome.exit_code != 0);
  if (refused) {
    EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("error: Error: "), std::string::npos) << outcome.output;
    std::string named = row.named             ? row.named
                        : row.limit_file_size ? FileName(largest)
                                              : "";
    EXPECT_NE(outcome.output.find(named), std::string::npos) << outcome.output;
    EXPECT_EQ(after, before) << "a refused run changed a data file";
    EXPECT_EQ(StrayFiles(game), stray_before) << "a refused run left files behind";
  } else {
    ASSERT_TRUE(sound_outcome.exited && sound_outcome.exit_code == 0) << sound_outcome.output;
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_TRUE(GameHolds(game, sound));
    EXPECT_EQ(StrayFiles(game), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSurroundings, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace reliability
