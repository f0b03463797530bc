// The run killed with SIGKILL at every moment at which it could change what is on disk, on a
// large whole installation: several string tables, of the main game and of a scenario, each
// of many blocks.
//
// The run's process is traced, and killed on entry to its nth system call after the start of
// the run, before the system carries it out. Nothing changes on disk except through a system
// call, so killing at each of them in turn visits every state a crash can leave. After each
// kill every file of the installation must hold its old or its complete new content, nothing
// but temporary files of the files the run writes may stand beside them, and a following run
// (same seed) must finish the job: every file new, nothing left behind, and so every way to
// play the game that loaded before loads.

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
#include <set>
#include <sys/syscall.h>

namespace fs = std::filesystem;

namespace reliability {
namespace {

using installation::Files;

constexpr std::uint32_t Seed = 2718281;

// A run, or with what "restore" a restore.
ChildOutcome RunChild(const fs::path& folder, bool trace = false,
                      std::optional<std::uint64_t> kill_at = std::nullopt,
                      const std::string& what = std::to_string(Seed)) {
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
  constexpr std::size_t Wanted = 400;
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

TEST(CrashSweep, EveryFileIsOldOrNewAfterAKillAtAnySystemCallAndTheNextRunRepairs) {
  // The original release's tables of two languages, of the main game and of a scenario that
  // plays with the main personalities, beside a scenario of its own that the run leaves alone;
  // every file it writes large enough that streaming it takes many reads and writes, and few
  // leaders, so that each run is quick.
  const Files old = installation::Enlarged(installation::OriginalRelease(), 256 << 10);
  const installation::Result model = installation::Model(old, Seed);
  ASSERT_EQ(model.outcome, installation::Outcome::Completed);
  const Files& new_files = model.files;
  ASSERT_GE(model.written.size(), 6u);
  // A repair finds some files old and some new, or temporary files: it must make the same new
  // installation of all of them. The model of a run on the new installation is the new
  // installation itself, and the new installation plays wherever the old one did; so a repair
  // that leaves exactly the new files leaves a game that plays.
  ASSERT_EQ(installation::FirstDifference(installation::Model(new_files, Seed).files, new_files),
            "");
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
    ChildOutcome clean = RunChild(folder.Path());
    ASSERT_TRUE(clean.exited && clean.exit_code == 0) << clean.output;
    ASSERT_EQ(installation::FirstDifference(installation::Read(folder.Path()), new_files), "");
  }

  std::vector<long> system_calls;
  {
    installation::ScratchFolder folder(InMemory());
    installation::Write(old, folder.Path());
    ChildOutcome counted = RunChild(folder.Path(), true);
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
  for (std::uint64_t moment : moments) {
    SCOPED_TRACE("killed at system call " + std::to_string(moment) + " of " +
                 std::to_string(system_calls.size()));
    installation::ScratchFolder folder(InMemory());
    Link(old, original.Path(), folder.Path());
    ChildOutcome killed = RunChild(folder.Path(), true, moment);
    ASSERT_EQ(killed.failure, "");
    EXPECT_TRUE(killed.signal == SIGKILL || (killed.exited && killed.exit_code == 0))
        << killed.output;

    const Files now = installation::Read(folder.Path());
    ASSERT_EQ(installation::NeitherOldNorNew(now, old, new_files), std::vector<std::string>{});
    for (const auto& [path, bytes] : now)
      EXPECT_TRUE(may_stand.contains(path)) << "a file that no run makes: " << path;
    int new_count = 0;
    for (const std::string& path : model.written)
      new_count += now.at(path) == new_files.at(path) ? 1 : 0;
    (new_count == 0                                        ? all_old
     : new_count == static_cast<int>(model.written.size()) ? all_new
                                                           : mixed) += 1;
    with_temporaries += installation::Temporaries(now).empty() ? 0 : 1;

    ChildOutcome repair = RunChild(folder.Path());
    EXPECT_TRUE(repair.exited && repair.exit_code == 0) << repair.output;
    EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Path()), new_files), "")
        << "the next run did not repair";
    EXPECT_EQ(installation::Unexpected(new_files, folder.Path()), std::vector<std::string>{});
  }
  // The kills must have reached the replacement itself, not only the streaming before it.
  EXPECT_GT(mixed, 0);
  EXPECT_GT(all_new, 0);
  EXPECT_GT(with_temporaries, 0);
  std::cout << "crash sweep: " << model.written.size() << " files written, " << moments.size()
            << " kill moments over " << system_calls.size() << " system calls; left " << all_old
            << " all old, " << mixed << " mixed, " << all_new << " all new, " << with_temporaries
            << " with temporary files\n";
  ::testing::Test::RecordProperty("kill_moments", static_cast<int>(moments.size()));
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
  Files restored = changed;
  for (const std::string& path : run.written)
    restored[path] = old.at(path);
  const installation::Problems playable = installation::Check(old);

  std::vector<long> system_calls;
  {
    installation::ScratchFolder folder(InMemory());
    installation::Write(changed, folder.Path());
    ChildOutcome counted = RunChild(folder.Path(), true, std::nullopt, "restore");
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
    ChildOutcome killed = RunChild(folder.Path(), true, moment, "restore");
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

    ChildOutcome repair = RunChild(folder.Path(), false, std::nullopt, "restore");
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
