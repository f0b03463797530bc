// Bad input and hostile surroundings: each row gives the run the sample game (every table of
// its languages and scenarios) damaged or unfriendly in one way. Each gives a clear error box
// naming what stopped it and changes nothing (but for the copies of originals the backup kept),
// or the result the same run gives in a sound folder, which is the model's; after either, every
// file is old or new and nothing the run made is left behind.
//
// Permissions mean nothing to root, so the rows that depend on them run the run as the
// unprivileged user nobody (the tests themselves run as root in CI).

#include "ChildProcess.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace reliability {
namespace {

using installation::CivilisationPath;
using installation::EnglishTablePath;
using installation::Files;
using installation::PersonalitiesPath;
using installation::TempOf;

constexpr std::uint32_t Seed = 31337;

// Tables of another language and of a scenario that plays with the main personalities.
const std::string GermanTable = "ctp2_data/german/gamedata/gl_str.txt";
const std::string ScenarioFolder = "Scenarios/SAMPLE/scen0000";
const std::string ScenarioTable = ScenarioFolder + "/german/gamedata/gl_str.txt";

// The folder that holds the file at path, relative to the game folder.
std::string FolderOf(const std::string& path) {
  return fs::path(path).parent_path().generic_string();
}

// Either: damaged input may or may not hold what the run needs; the run must do what the
// model says.
enum class Outcome { Completes, Refuses, Either };

struct Surroundings {
  fs::path folder;                         // the game folder
  fs::path outside;                        // a folder beside it, for files the run must never touch
  const Files& files;                      // what was written before the setup
  const std::vector<std::string>& written; // what a run writes there, in its order
  std::unique_ptr<HeldChild>* other_run;   // another copy of the program, while the row's runs
  fs::path In(const std::string& path) const { return folder / path; }
};

// Where a row limits the size of the files the run may write, just below which file's size.
enum class SizeLimit { None, LargestNewFile, LargestOriginal };

struct Row {
  const char* name;
  Outcome outcome;
  // Applied to the game before it is written (damaged input).
  std::function<void(Files&)> damage;
  // Applied to the written folder (hostile surroundings).
  std::function<void(const Surroundings&)> setup;
  // What the error box must name: a path relative to the game folder (of a file the run
  // writes, its temporary file or a folder holding one), or the name of a main file where the
  // box names it so; "" for the refusal of a full disk, which names the largest new file.
  std::string named = "";
  bool unprivileged = false;
  SizeLimit limit = SizeLimit::None;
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

void MakeFolder(const Surroundings& s, const std::string& path) {
  fs::remove(s.In(path));
  fs::create_directory(s.In(path));
  fs::create_directory(s.In(path) / "inside");
}

void Take(const Surroundings& s, const std::string& path, fs::perms left) {
  fs::permissions(s.In(path), left);
}
void TakeFromFolder(const Surroundings& s, const std::string& path, fs::perms left) {
  fs::permissions(s.In(path).parent_path(), left);
}
constexpr fs::perms ReadOnly = fs::perms::owner_read | fs::perms::group_read;
constexpr fs::perms ListOnly = fs::perms::owner_read | fs::perms::owner_exec;

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"NulAndGarbageInCivilisation", Outcome::Either,
       [](Files& f) { Splice(f[CivilisationPath], 1); }, nullptr},
      {"NulAndGarbageInPersonalities", Outcome::Either,
       [](Files& f) { Splice(f[PersonalitiesPath], 2); }, nullptr},
      {"NulAndGarbageInGlStr", Outcome::Either, [](Files& f) { Splice(f[EnglishTablePath], 3); },
       nullptr},
      {"NulAndGarbageInAScenarioTable", Outcome::Either,
       [](Files& f) { Splice(f[ScenarioTable], 7); }, nullptr},
      {"CivilisationIsNothingButGarbage", Outcome::Refuses,
       [](Files& f) { f[CivilisationPath] = Garbage(4096, 4); }, nullptr, "civilisation.txt"},
      {"PersonalitiesAndGlStrAreNothingButGarbage", Outcome::Either,
       [](Files& f) {
         f[PersonalitiesPath] = Garbage(4096, 5);
         f[EnglishTablePath] = Garbage(4096, 6);
       },
       nullptr},
      {"EmptyCivilisation", Outcome::Refuses, [](Files& f) { f[CivilisationPath].clear(); },
       nullptr, "civilisation.txt"},
      {"CivilisationIsAFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { MakeFolder(s, CivilisationPath); }, "civilisation.txt"},
      {"PersonalitiesIsAFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { MakeFolder(s, PersonalitiesPath); }, "personalities.txt"},
      {"GlStrIsAFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { MakeFolder(s, EnglishTablePath); }, "gl_str.txt"},
      {"UnreadablePersonalities", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, PersonalitiesPath, fs::perms::none); },
       PersonalitiesPath, true},
      {"UnreadableGlStr", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, EnglishTablePath, fs::perms::none); }, EnglishTablePath,
       true},
      // Writable, so that only the reading fails.
      {"UnreadableTableOfAnotherLanguage", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, GermanTable, fs::perms::owner_write); }, GermanTable,
       true},
      // On POSIX a rename over a read-only file succeeds: only the run's own check refuses.
      {"ReadOnlyCivilisation", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, CivilisationPath, ReadOnly); }, CivilisationPath, true},
      // Refused before anything is replaced: civilisation.txt, replaced first, stays too.
      {"ReadOnlyPersonalities", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, PersonalitiesPath, ReadOnly); }, PersonalitiesPath,
       true},
      {"ReadOnlyGlStr", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, EnglishTablePath, ReadOnly); }, EnglishTablePath, true},
      {"ReadOnlyTableOfAnotherLanguage", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, GermanTable, ReadOnly); }, GermanTable, true},
      {"ReadOnlyScenarioTable", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, ScenarioTable, ReadOnly); }, ScenarioTable, true},
      {"ReadOnlyCivilisationFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { TakeFromFolder(s, CivilisationPath, ListOnly); },
       FolderOf(CivilisationPath), true},
      {"ReadOnlyGlStrFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { TakeFromFolder(s, EnglishTablePath, ListOnly); },
       FolderOf(EnglishTablePath), true},
      {"ReadOnlyScenarioTableFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { TakeFromFolder(s, ScenarioTable, ListOnly); },
       FolderOf(ScenarioTable), true},
      {"UnlistableScenarioFolder", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, ScenarioFolder, fs::perms::none); }, ScenarioFolder,
       true},
      {"UnlistableScenario", Outcome::Refuses, nullptr,
       [](const Surroundings& s) { Take(s, "Scenarios/SAMPLE", fs::perms::none); },
       "Scenarios/SAMPLE", true},
      {"NoRoomForTheLargestFile", Outcome::Refuses, nullptr, nullptr, "", false,
       SizeLimit::LargestNewFile},
      // Leaders naming personalities of very long names: civilisation.txt shrinks as they get
      // the run's, and its copy is the largest file.
      {"NoRoomWhileKeepingTheOriginals", Outcome::Refuses,
       [](Files& f) {
         std::string& civ = f[CivilisationPath];
         const std::string value = "\"PERSONALITY_";
         const std::string longer = value + std::string(2000, 'Q');
         for (std::size_t at = civ.find(value); at != std::string::npos;
              at = civ.find(value, at + longer.size()))
           civ.replace(at, value.size(), longer);
       },
       nullptr, "", false, SizeLimit::LargestOriginal},
      {"BackupIsAFile", Outcome::Refuses,
       [](Files& f) { f[installation::BackupFolder] = "not a folder"; }, nullptr,
       installation::BackupFolder},
      // The lock can be taken, but no folder made for the copies.
      {"ReadOnlyBackup", Outcome::Refuses, nullptr,
       [](const Surroundings& s) {
         fs::create_directories(s.In(installation::BackupFolder));
         std::ofstream(s.In(installation::LockPath));
         lchown(s.In(installation::LockPath).c_str(), Nobody, Nobody);
         lchown(s.In(installation::BackupFolder).c_str(), Nobody, Nobody);
         Take(s, installation::BackupFolder, ListOnly);
       },
       installation::BackupFolder, true},
      {"LinkAtACopysPath", Outcome::Refuses, nullptr,
       [](const Surroundings& s) {
         const fs::path copy = s.In(installation::BackupOf(CivilisationPath));
         fs::create_directories(copy.parent_path());
         fs::create_symlink(s.outside / "victim.txt", copy);
       },
       installation::BackupOf(CivilisationPath)},
      {"SecondCopyRunning", Outcome::Refuses, nullptr,
       [](const Surroundings& s) {
         *s.other_run = std::make_unique<HeldChild>(
             std::vector<std::string>{QUILMARCH_RUN_CHILD, s.folder.string(),
                                      std::to_string(Seed + 1), "create", "1", "hold"},
             60);
         EXPECT_TRUE((*s.other_run)->Held()) << (*s.other_run)->Output();
       },
       ""},
      {"LinkPlantedAtATemporaryPath", Outcome::Completes, nullptr,
       [](const Surroundings& s) {
         fs::create_symlink(s.outside / "victim.txt", s.In(TempOf(CivilisationPath)));
       },
       ""},
      {"LinkToAMissingFileAtATemporaryPath", Outcome::Completes, nullptr,
       [](const Surroundings& s) {
         fs::create_symlink(s.outside / "not-there.txt", s.In(TempOf(ScenarioTable)));
       },
       ""},
      {"StaleTemporaryFilesOfAKilledRun", Outcome::Completes, nullptr,
       [](const Surroundings& s) {
         for (const std::string& path : s.written)
           std::ofstream(s.In(TempOf(path)), std::ios::binary)
               << s.files.at(path) << s.files.at(path) << "half a line of an earlier r";
       },
       ""},
  };
  return rows;
}

// text names path itself, not a path below it: some occurrence is followed by neither a '/'
// nor a name's character.
bool Names(const std::string& text, const std::string& path) {
  for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + 1)) {
    const std::size_t end = at + path.size();
    const bool more =
        end < text.size() && (text[end] == '/' || text[end] == '_' ||
                              std::isalnum(static_cast<unsigned char>(text[end])) != 0);
    if (!more)
      return true;
  }
  return false;
}

// Everything below the game folder: its files, and what else stands there (links, folders
// without files). Read with the rights a row took away given back for the moment, for a test
// that does not run as root.
struct Snapshot {
  Files files;
  std::vector<std::string> unexpected;
};
Snapshot SnapshotOf(const fs::path& game) {
  std::vector<std::pair<fs::path, fs::perms>> taken;
  if (geteuid() != 0) {
    const auto give_back = [&](const fs::path& path) {
      taken.emplace_back(path, fs::status(path).permissions());
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::add);
    };
    give_back(game);
    for (auto it = fs::recursive_directory_iterator(game); it != fs::recursive_directory_iterator();
         ++it) {
      if (!it->is_symlink())
        give_back(it->path());
    }
  }
  Snapshot snapshot{installation::Read(game), {}};
  snapshot.unexpected = installation::Unexpected(snapshot.files, game);
  for (auto it = taken.rbegin(); it != taken.rend(); ++it)
    fs::permissions(it->first, it->second);
  return snapshot;
}

ChildOutcome SoundRun(const Files& files, Files& result) {
  installation::ScratchFolder folder;
  installation::Write(files, folder.Path());
  ChildOptions options;
  options.args = {QUILMARCH_RUN_CHILD, folder.Path().string(), std::to_string(Seed)};
  ChildOutcome outcome = RunChildProcess(options);
  result = installation::Read(folder.Path());
  return outcome;
}

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class HostileSurroundings : public ::testing::TestWithParam<Row> {};

TEST_P(HostileSurroundings, GiveAClearErrorOrTheCorrectResultAndKeepEachFileOldOrNew) {
  const Row& row = GetParam();
  Files files = installation::SampleGame();
  ASSERT_TRUE(files.contains(CivilisationPath)) << "no sample game";
  if (row.damage)
    row.damage(files);

  // What the same input gives in a sound folder, and what it should give.
  Files sound;
  const ChildOutcome sound_outcome = SoundRun(files, sound);
  const installation::Result model = installation::Model(files, Seed);
  const bool model_completes = model.outcome == installation::Outcome::Completed;
  if (row.outcome == Outcome::Either) {
    EXPECT_EQ(sound_outcome.exit_code, model_completes ? 0 : 1) << sound_outcome.output;
  }
  if (model_completes) {
    EXPECT_EQ(installation::FirstDifference(sound, model.files), "");
  }
  // The largest file a run writes, new or a copy of an original, first in its order where
  // several are as large.
  const Files& sized = row.limit == SizeLimit::LargestOriginal ? files : sound;
  std::string largest;
  for (const std::string& path : model.written)
    if (largest.empty() || sized.at(path).size() > sized.at(largest).size())
      largest = path;
  std::string named = row.named;
  if (row.limit == SizeLimit::LargestNewFile)
    named = TempOf(largest);
  if (row.limit == SizeLimit::LargestOriginal) {
    named = TempOf(installation::BackupOf(largest));
    for (const std::string& path : model.written)
      EXPECT_LT(sound.at(path).size(), files.at(largest).size()) << "no room for " << path;
  }
  // A row about a file must be about one the sound run writes, or it tests nothing.
  if (named.find('/') != std::string::npos) {
    bool writes = false;
    for (const std::string& path : model.written) {
      for (const std::string& made : {path, installation::BackupOf(path)})
        writes = writes || made == named || TempOf(made) == named || made.starts_with(named + "/");
    }
    EXPECT_TRUE(writes) << named << " is nothing the run writes";
  }

  installation::ScratchFolder scratch;
  const fs::path game = scratch.Path() / "game";
  const fs::path outside = scratch.Path() / "outside";
  fs::create_directories(outside);
  const std::string victim_text = "a file of the player's that no run may write\n";
  std::ofstream(outside / "victim.txt", std::ios::binary) << victim_text;
  installation::Write(files, game);

  ChildOptions options;
  options.args = {QUILMARCH_RUN_CHILD, game.string(), std::to_string(Seed)};
  const bool as_nobody = row.unprivileged && geteuid() == 0;
  if (as_nobody) {
    options.args[0] = HandOver(scratch.Path(), game, QUILMARCH_RUN_CHILD);
    options.as_user = Nobody;
  }
  if (row.limit != SizeLimit::None)
    options.file_size_limit = sized.at(largest).size() - 1;
  std::unique_ptr<HeldChild> other_run;
  const Surroundings surroundings{game, outside, files, model.written, &other_run};
  if (row.setup)
    row.setup(surroundings);

  const Snapshot before = SnapshotOf(game);
  const ChildOutcome outcome = RunChildProcess(options);
  ASSERT_EQ(outcome.failure, "");
  ASSERT_TRUE(outcome.exited) << "the run died of signal " << outcome.signal << "\n"
                              << outcome.output;

  // Whatever happened, every file is old or new.
  const Snapshot after = SnapshotOf(game);
  EXPECT_EQ(installation::NeitherOldNorNew(after.files, before.files, sound),
            std::vector<std::string>{});
  std::ifstream victim(outside / "victim.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), victim_text);
  EXPECT_FALSE(fs::exists(outside / "not-there.txt"));

  const bool refused =
      row.outcome == Outcome::Refuses || (row.outcome == Outcome::Either && outcome.exit_code != 0);
  if (refused) {
    EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("error: Error: "), std::string::npos) << outcome.output;
    EXPECT_TRUE(Names(outcome.output, named)) << "the box does not name " << named << ":\n"
                                              << outcome.output;
    EXPECT_EQ(installation::NotUnchangedButKept(before.files, after.files),
              std::vector<std::string>{})
        << "a refused run changed a file";
    EXPECT_EQ(after.unexpected, before.unexpected) << "a refused run left something behind";
  } else {
    ASSERT_TRUE(sound_outcome.exited && sound_outcome.exit_code == 0) << sound_outcome.output;
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_EQ(installation::FirstDifference(after.files, sound), "");
    EXPECT_EQ(after.unexpected, std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSurroundings, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace reliability
