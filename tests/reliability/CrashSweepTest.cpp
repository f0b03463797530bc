// The run killed with SIGKILL at every moment at which it could change what is on disk, on a
// large whole installation: several string tables, of the main game and of a scenario, each
// of many blocks.
//
// The run's process is traced, and killed on entry to its nth system call after the start of
// the run, before the system carries it out. Nothing changes on disk except through a system
// call, so killing at each of them in turn visits every state a crash can leave. After each
// kill every file of the installation must hold its old or its complete new content, nothing
// but temporary files of the files the run writes may stand beside them, every way to play the
// game that loaded before loads as the files stand, and a following run (same seed) must
// finish the job: every file new, nothing left behind. Swept for a first run on the game's own
// files and for a second run on the first's.

#include "ChildProcess.h"
#include "InMemory.h"

#include "Fixtures.h"
#include "GameView.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sys/syscall.h>

namespace fs = std::filesystem;

namespace reliability {
namespace {

using installation::Files;

constexpr std::uint32_t Seed = 2718281;

constexpr std::uint32_t SecondSeed = 1414213;

// A run with the seed what names, or with what "restore" a restore.
ChildOutcome RunChild(const fs::path& folder, const std::string& what, bool trace = false,
                      std::optional<std::uint64_t> kill_at = std::nullopt) {
  ChildOptions options;
  options.args = {QUILMARCH_RUN_CHILD, folder.string(), what};
  options.trace = trace;
  options.kill_at = kill_at;
  return RunChildProcess(options);
}

// Hard links to every file of an installation written under from: for the many copies of one
// large game a sweep needs. Safe because the run never writes a data file, it renames over it
// (and a write in place would show in the next copy).
void Link(const Files& files, const fs::path& from, const fs::path& to) {
  for (const auto& [path, bytes] : files) {
    fs::create_directories((to / path).parent_path());
    fs::create_hard_link(from / path, to / path);
  }
}

bool MovesBytesOnly(long system_call) {
  return system_call == SYS_read || system_call == SYS_write || system_call == SYS_pread64 ||
         system_call == SYS_pwrite64;
}

// Every system call when there are few; otherwise every one that is not a plain read or write
// (opens, listings, syncs, closes, renames, removals: where the state of the folder changes)
// and an even spread of the reads and writes between them.
std::vector<std::uint64_t> KillMoments(const std::vector<long>& system_calls) {
  constexpr std::size_t Wanted = 250;
  std::vector<std::uint64_t> moments;
  std::vector<std::uint64_t> byte_moves;
  for (std::size_t i = 0; i < system_calls.size(); ++i) {
    if (system_calls.size() <= Wanted || !MovesBytesOnly(system_calls[i]))
      moments.push_back(i + 1);
    else
      byte_moves.push_back(i + 1);
  }
  if (!byte_moves.empty() && moments.size() < Wanted) {
    std::size_t take = Wanted - moments.size();
    for (std::size_t k = 0; k < take; ++k)
      moments.push_back(byte_moves[k * byte_moves.size() / take]);
  }
  std::sort(moments.begin(), moments.end());
  moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
  return moments;
}

// Whether each way to play that loaded before loads with the files as they stand, judged once
// for each mix of old and new files: the files themselves are each old or new.
class Playable {
public:
  Playable(const Files& old, const Files& new_files, const std::vector<std::string>& written)
      : old_(old), new_files_(new_files), written_(written), before_(installation::Check(old)) {}

  std::vector<std::string> Regressions(const Files& now) {
    std::vector<bool> mix;
    for (const std::string& path : written_)
      mix.push_back(now.contains(path) && now.at(path) == new_files_.at(path));
    auto [judged, fresh] = judged_.try_emplace(mix);
    if (fresh) {
      Files game = old_;
      for (std::size_t i = 0; i < written_.size(); ++i)
        if (mix[i])
          game[written_[i]] = new_files_.at(written_[i]);
      judged->second = installation::Regressions(before_, installation::Check(game));
    }
    return judged->second;
  }
  std::size_t Mixes() const { return judged_.size(); }

private:
  const Files& old_;
  const Files& new_files_;
  const std::vector<std::string>& written_;
  const installation::Problems before_;
  std::map<std::vector<bool>, std::vector<std::string>> judged_;
};

// Kills a run with seed on old at every moment; the first kill comes at the first system call
// after the run starts.
void Sweep(const char* which, const Files& old, std::uint32_t seed) {
  SCOPED_TRACE(which);
  const installation::Result model = installation::Model(old, seed);
  ASSERT_EQ(model.outcome, installation::Outcome::Completed);
  const Files& new_files = model.files;
  ASSERT_GE(model.written.size(), 6u);
  ASSERT_EQ(installation::Regressions(installation::Check(old), installation::Check(new_files)),
            std::vector<std::string>{});
  // Beside the game's files: the new versions and the second names of the old ones, the lock,
  // the copies kept in the backup and those being written there.
  std::set<std::string> may_stand(model.written.begin(), model.written.end());
  may_stand.insert(installation::LockPath);
  for (const std::string& path : model.written) {
    for (const std::string& beside : {path, installation::BackupOf(path)}) {
      may_stand.insert(beside);
      may_stand.insert(installation::TempOf(beside));
    }
    may_stand.insert(installation::OldOf(path));
  }
  for (const auto& [path, bytes] : old)
    may_stand.insert(path);

  {
    installation::ScratchFolder folder(InMemory());
    installation::Write(old, folder.Path());
    ChildOutcome clean = RunChild(folder.Path(), std::to_string(seed));
    ASSERT_TRUE(clean.exited && clean.exit_code == 0) << clean.output;
    ASSERT_EQ(installation::FirstDifference(installation::Read(folder.Path()), new_files), "");
  }

  std::vector<long> system_calls;
  {
    installation::ScratchFolder folder(InMemory());
    installation::Write(old, folder.Path());
    ChildOutcome counted = RunChild(folder.Path(), std::to_string(seed), true);
    ASSERT_EQ(counted.failure, "") << "tracing the run failed";
    ASSERT_TRUE(counted.exited && counted.exit_code == 0) << counted.output;
    ASSERT_EQ(installation::FirstDifference(installation::Read(folder.Path()), new_files), "")
        << "a traced run differs from a plain one";
    system_calls = counted.system_calls;
  }
  const std::vector<std::uint64_t> moments = KillMoments(system_calls);
  ASSERT_GE(moments.size(), 200u) << "the installation is too small to spread the kills: "
                                  << system_calls.size();

  installation::ScratchFolder original(InMemory());
  installation::Write(old, original.Path());
  int all_old = 0, mixed = 0, all_new = 0, with_temporaries = 0;
  Playable playable(old, new_files, model.written);
  std::map<Files, Files> repairs; // what a run makes of what a kill left
  for (std::uint64_t moment : moments) {
    SCOPED_TRACE("killed at system call " + std::to_string(moment) + " of " +
                 std::to_string(system_calls.size()));
    installation::ScratchFolder folder(InMemory());
    Link(old, original.Path(), folder.Path());
    ChildOutcome killed = RunChild(folder.Path(), std::to_string(seed), true, moment);
    ASSERT_EQ(killed.failure, "");
    EXPECT_TRUE(killed.signal == SIGKILL || (killed.exited && killed.exit_code == 0))
        << killed.output;

    const Files now = installation::Read(folder.Path());
    ASSERT_EQ(installation::NeitherOldNorNew(now, old, new_files), std::vector<std::string>{});
    for (const auto& [path, bytes] : now)
      EXPECT_TRUE(may_stand.contains(path)) << "a file that no run makes: " << path;
    EXPECT_EQ(playable.Regressions(now), std::vector<std::string>{})
        << "the game does not load as the kill left it";
    int new_count = 0;
    for (const std::string& path : model.written)
      new_count += now.at(path) == new_files.at(path) ? 1 : 0;
    (new_count == 0                                        ? all_old
     : new_count == static_cast<int>(model.written.size()) ? all_new
                                                           : mixed) += 1;
    with_temporaries += installation::Temporaries(now).empty() ? 0 : 1;

    // A repair finds some files old and some new, or temporary files: while civilisation.txt
    // is old, it makes the same new installation of all of them; once it is new, what a run
    // makes of the new installation (on a second run's, that drops the first run's set).
    Files found = now;
    for (const std::string& temporary : installation::Temporaries(found))
      found.erase(temporary);
    auto [repairing, fresh] = repairs.try_emplace(found);
    if (fresh)
      repairing->second = installation::Model(found, seed).files;
    const Files& repaired = repairing->second;
    if (now.at(installation::CivilisationPath) == old.at(installation::CivilisationPath)) {
      EXPECT_EQ(installation::FirstDifference(repaired, new_files), "");
    }
    ChildOutcome repair = RunChild(folder.Path(), std::to_string(seed));
    EXPECT_TRUE(repair.exited && repair.exit_code == 0) << repair.output;
    EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Path()), repaired), "")
        << "the next run did not repair";
    EXPECT_EQ(installation::Unexpected(repaired, folder.Path()), std::vector<std::string>{});
  }
  // The kills must have reached the replacement itself, not only the streaming before it.
  EXPECT_GT(mixed, 0);
  EXPECT_GT(all_new, 0);
  EXPECT_GT(with_temporaries, 0);
  std::cout << "crash sweep, " << which << ": " << model.written.size() << " files written, "
            << playable.Mixes() << " mixes of old and new judged, " << moments.size()
            << " kill moments over " << system_calls.size() << " system calls; left " << all_old
            << " all old, " << mixed << " mixed, " << all_new << " all new, " << with_temporaries
            << " with temporary files\n";
  ::testing::Test::RecordProperty(std::string("kill_moments of ") + which,
                                  static_cast<int>(moments.size()));
}

TEST(CrashSweep, EveryFileIsOldOrNewTheGameLoadsAfterAKillAtAnySystemCallAndTheNextRunRepairs) {
  // The original release's tables of two languages, of the main game and of a scenario that
  // plays with the main personalities, beside a scenario of its own that the run leaves alone;
  // every file it writes large enough that streaming it takes many reads and writes, and few
  // leaders, so that each run is quick.
  const Files old = installation::Enlarged(installation::OriginalRelease(), 256 << 10);
  Sweep("a first run", old, Seed);
  if (HasFatalFailure())
    return;
  // The second run meets the first's personalities in every file.
  Sweep("a second run", installation::Model(old, Seed).files, SecondSeed);
}

// A restore killed at every moment, on a game a run changed: every file holds what the run
// wrote or its original, the game loads at each of those moments wherever it loaded before the
// run (civilisation.txt goes back first, then personalities.txt, then the tables), and the next
// restore puts back the rest.
TEST(CrashSweep, EveryStateOfAKilledRestoreLoadsAndTheNextRestoreFinishes) {
  const Files old = installation::Enlarged(installation::OriginalRelease(), 64 << 10);
  const installation::Result run = installation::Model(old, Seed);
  ASSERT_EQ(run.outcome, installation::Outcome::Completed);
  const Files& changed = run.files;
  const Files restored = installation::Restored(old, run);
  const installation::Problems playable = installation::Check(old);

  std::vector<long> system_calls;
  {
    installation::ScratchFolder folder(InMemory());
    installation::Write(changed, folder.Path());
    ChildOutcome counted = RunChild(folder.Path(), "restore", true);
    ASSERT_EQ(counted.failure, "") << "tracing the restore failed";
    ASSERT_TRUE(counted.exited && counted.exit_code == 0) << counted.output;
    ASSERT_EQ(installation::FirstDifference(installation::Read(folder.Path()), restored), "");
    system_calls = counted.system_calls;
  }
  const std::vector<std::uint64_t> moments = KillMoments(system_calls);

  installation::ScratchFolder original(InMemory());
  installation::Write(changed, original.Path());
  int mixed = 0, all_back = 0;
  for (std::uint64_t moment : moments) {
    SCOPED_TRACE("killed at system call " + std::to_string(moment) + " of " +
                 std::to_string(system_calls.size()));
    installation::ScratchFolder folder(InMemory());
    Link(changed, original.Path(), folder.Path());
    ChildOutcome killed = RunChild(folder.Path(), "restore", true, moment);
    ASSERT_EQ(killed.failure, "");
    EXPECT_TRUE(killed.signal == SIGKILL || (killed.exited && killed.exit_code == 0))
        << killed.output;

    const Files now = installation::Read(folder.Path());
    ASSERT_EQ(installation::NeitherOldNorNew(now, changed, restored), std::vector<std::string>{});
    EXPECT_EQ(installation::Regressions(playable, installation::Check(now)),
              std::vector<std::string>{});
    int back = 0;
    for (const std::string& path : run.written)
      back += now.at(path) == old.at(path) ? 1 : 0;
    mixed += back > 0 && back < static_cast<int>(run.written.size()) ? 1 : 0;
    all_back += back == static_cast<int>(run.written.size()) ? 1 : 0;

    ChildOutcome repair = RunChild(folder.Path(), "restore");
    EXPECT_TRUE(repair.exited) << repair.output;
    EXPECT_TRUE(repair.exit_code == 0 ||
                repair.output.find("Nothing to put back") != std::string::npos)
        << repair.output;
    EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Path()), restored), "")
        << "the next restore did not finish";
  }
  EXPECT_GT(mixed, 0);
  EXPECT_GT(all_back, 0);
  std::cout << "restore crash sweep: " << moments.size() << " kill moments over "
            << system_calls.size() << " system calls; " << mixed << " left mixed, " << all_back
            << " all put back\n";
}

} // namespace
} // namespace reliability
