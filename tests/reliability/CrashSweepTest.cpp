// The run killed with SIGKILL at every moment at which it could change what is on disk.
//
// The run's process is traced, and killed on entry to its nth system call after the start of
// the run, before the system carries it out. Nothing changes on disk except through a system
// call, so killing at each of them in turn visits every state a crash can leave. After each
// kill every data file must hold its old or its complete new content, and a following run
// (same seed) must finish the job: all three files new, no temporary file left.

#include "ChildProcess.h"
#include "GameFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <sys/syscall.h>

namespace reliability {
namespace {

constexpr std::uint32_t Seed = 2718281;

ChildOutcome RunChild(const std::string& folder, bool trace = false,
                      std::optional<std::uint64_t> kill_at = std::nullopt) {
  ChildOptions options;
  options.args = {QUILMARCH_RUN_CHILD, folder, std::to_string(Seed)};
  options.trace = trace;
  options.kill_at = kill_at;
  return RunChildProcess(options);
}

bool MovesBytesOnly(long system_call) {
  return system_call == SYS_read || system_call == SYS_write || system_call == SYS_pread64 ||
         system_call == SYS_pwrite64;
}

// Every system call when there are few; otherwise every one that is not a plain read or write
// (opens, syncs, closes, renames, removals: where the state of the folder changes) and an even
// spread of the reads and writes between them.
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

TEST(CrashSweep, EveryDataFileIsOldOrNewAfterAKillAtAnySystemCallAndTheNextRunRepairs) {
  // Few leaders, so that each run is quick, and a gl_str.txt large enough that streaming it
  // takes a few hundred system calls.
  const GameFiles old_files = SyntheticGame(100, 8 << 20);

  GameFiles new_files;
  {
    ScratchFolder folder(ScratchFolder::Where::Memory);
    WriteGame(folder.Path(), old_files);
    ChildOutcome clean = RunChild(folder.Path());
    ASSERT_TRUE(clean.exited && clean.exit_code == 0) << clean.output;
    for (DataFile file : AllDataFiles)
      new_files[file] = ReadDataFile(folder.Path(), file).value_or("");
    ASSERT_NE(new_files, old_files);
  }

  std::vector<long> system_calls;
  {
    ScratchFolder folder(ScratchFolder::Where::Memory);
    WriteGame(folder.Path(), old_files);
    ChildOutcome counted = RunChild(folder.Path(), true);
    ASSERT_EQ(counted.failure, "") << "tracing the run failed";
    ASSERT_TRUE(counted.exited && counted.exit_code == 0) << counted.output;
    ASSERT_TRUE(GameHolds(folder.Path(), new_files)) << "a traced run differs from a plain one";
    system_calls = counted.system_calls;
  }
  const std::vector<std::uint64_t> moments = KillMoments(system_calls);
  ASSERT_GE(moments.size(), 200u) << "the synthetic game is too small to spread the kills";

  ScratchFolder original(ScratchFolder::Where::Memory);
  WriteGame(original.Path(), old_files);
  int all_old = 0, mixed = 0, all_new = 0;
  for (std::uint64_t moment : moments) {
    SCOPED_TRACE("killed at system call " + std::to_string(moment) + " of " +
                 std::to_string(system_calls.size()));
    ScratchFolder folder(ScratchFolder::Where::Memory);
    LinkGame(original.Path(), folder.Path());
    ChildOutcome killed = RunChild(folder.Path(), true, moment);
    ASSERT_EQ(killed.failure, "");
    EXPECT_TRUE(killed.signal == SIGKILL || (killed.exited && killed.exit_code == 0))
        << killed.output;
    int new_count = 0;
    for (DataFile file : AllDataFiles) {
      std::optional<std::string> now = ReadDataFile(folder.Path(), file);
      ASSERT_TRUE(now == old_files[file] || now == new_files[file])
          << FileName(file) << " is neither old nor new";
      new_count += now == new_files[file] ? 1 : 0;
    }
    (new_count == 0 ? all_old : new_count == 3 ? all_new : mixed) += 1;

    ChildOutcome repair = RunChild(folder.Path());
    EXPECT_TRUE(repair.exited && repair.exit_code == 0) << repair.output;
    EXPECT_TRUE(GameHolds(folder.Path(), new_files)) << "the next run did not repair";
    EXPECT_EQ(StrayFiles(folder.Path()), std::vector<std::string>{});
  }
  // The kills must have reached the replacement itself, not only the streaming before it.
  EXPECT_GT(mixed, 0);
  EXPECT_GT(all_new, 0);
  std::cout << "crash sweep: " << moments.size() << " kill moments over "
            << system_calls.size() << " system calls; left " << all_old << " all old, "
            << mixed << " mixed, " << all_new << " all new\n";
  ::testing::Test::RecordProperty("kill_moments", static_cast<int>(moments.size()));
}

} // namespace
} // namespace reliability
