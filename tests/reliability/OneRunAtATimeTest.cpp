// One run at a time on a game folder: while a copy of the program changes a game's files, a
// second one changes nothing and says so; the lock ends with its process, a killed one too; and
// runs on two game folders do not keep each other waiting.

#include "ChildProcess.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace reliability {
namespace {

using installation::Files;
using platform::FileOp;
namespace faults = platform::faults;

constexpr std::uint32_t Seed = 8080;
constexpr int Deadline = 60; // seconds for a held child to get to its hold

struct BoxHost : RunHost {
  std::string box;
  bool closed = false;
  void ShowMessage(const std::string&) override {}
  void ErrorBox(const std::string& text, const std::string&) override { box = text; }
  void CloseMainWindow() override { closed = true; }
};

// The run of the test's own process, in folder.
BoxHost RunHere(const fs::path& folder) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  BoxHost host;
  RandomizationRun(host, Seed + 1);
  fs::current_path(previous);
  return host;
}

// A run held just before the nth operation of a kind, the lock taken.
std::unique_ptr<HeldChild> HeldRun(const fs::path& folder, FileOp op = FileOp::Create,
                                   std::uint64_t nth = 1) {
  auto child = std::make_unique<HeldChild>(
      std::vector<std::string>{QUILMARCH_RUN_CHILD, folder.string(), std::to_string(Seed),
                               platform::FileOpName(op), std::to_string(nth), "hold"},
      Deadline);
  EXPECT_TRUE(child->Held()) << "the first run never got to its hold: " << child->Output();
  return child;
}

// How many operations of kind op a whole run of game performs: the number of the last one.
std::uint64_t LastOf(const Files& game, FileOp op) {
  installation::ScratchFolder folder;
  installation::Write(game, folder.Path());
  const fs::path previous = fs::current_path();
  fs::current_path(folder.Path());
  faults::Reset();
  faults::StartJournal();
  BoxHost host;
  RandomizationRun(host, Seed);
  const std::vector<faults::Operation> journal = faults::Journal();
  faults::Reset();
  fs::current_path(previous);
  EXPECT_TRUE(host.closed) << host.box;
  std::uint64_t count = 0;
  for (const faults::Operation& operation : journal)
    count += operation.op == op ? 1 : 0;
  return count;
}

TEST(OneRunAtATime, ASecondCopyChangesNothingWhileTheFirstRuns) {
  const Files game = installation::SampleGame();
  // From before the first file is written to the end of the commit: the last replace and the
  // last removal of an old version's second name.
  const struct {
    const char* what;
    FileOp op;
    std::uint64_t nth;
  } holds[] = {{"before the first file is written", FileOp::Create, 1},
               {"before the first second name of the commit", FileOp::Link, 1},
               {"before the last replace", FileOp::Rename, LastOf(game, FileOp::Rename)},
               {"before the last removal", FileOp::Delete, LastOf(game, FileOp::Delete)}};
  for (const auto& hold : holds) {
    SCOPED_TRACE(std::string("the first copy held ") + hold.what);
    installation::ScratchFolder folder;
    installation::Write(game, folder.Path());
    std::unique_ptr<HeldChild> first = HeldRun(folder.Path(), hold.op, hold.nth);
    ASSERT_TRUE(first->Held());

    const Files before = installation::Read(folder.Path());
    const BoxHost second = RunHere(folder.Path());
    EXPECT_FALSE(second.closed);
    EXPECT_NE(second.box.find("Quilmarch is already changing this game's files"), std::string::npos)
        << second.box;
    EXPECT_EQ(installation::NotUnchanged(before, installation::Read(folder.Path())),
              std::vector<std::string>{});

    const ChildOutcome done = first->GoOn();
    EXPECT_TRUE(done.exited && done.exit_code == 0) << done.output;
    EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Path()),
                                            installation::Model(game, Seed).files),
              "");
  }
}

// Another process holding a classic record lock on the first byte of the lock file: what the
// wineserver takes for the Windows program when it calls LockFileEx on that byte.
class RecordLockHolder {
public:
  explicit RecordLockHolder(const fs::path& lock) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) {
      close(up[0]);
      close(down[1]);
      const int file = open(lock.c_str(), O_RDWR | O_CREAT, 0644);
      struct flock region {};
      region.l_type = F_WRLCK;
      region.l_whence = SEEK_SET;
      region.l_start = 0;
      region.l_len = 1;
      const char taken = file >= 0 && fcntl(file, F_SETLK, &region) == 0 ? '1' : '0';
      if (write(up[1], &taken, 1) != 1)
        _exit(1);
      char ignored;
      while (read(down[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    to_ = down[1];
    char taken = '0';
    held_ = pid_ > 0 && read(up[0], &taken, 1) == 1 && taken == '1';
    close(up[0]);
  }
  ~RecordLockHolder() {
    if (to_ >= 0)
      close(to_);
    if (pid_ > 0)
      waitpid(pid_, nullptr, 0);
  }
  RecordLockHolder(const RecordLockHolder&) = delete;
  RecordLockHolder& operator=(const RecordLockHolder&) = delete;
  bool Held() const { return held_; }

private:
  pid_t pid_ = -1;
  int to_ = -1;
  bool held_ = false;
};

// Whether this process can take the record lock on the lock file's first byte just now.
bool RecordLockFree(const fs::path& lock) {
  const int file = open(lock.c_str(), O_RDWR);
  if (file < 0)
    return true;
  struct flock region {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 1;
  const bool free = fcntl(file, F_SETLK, &region) == 0;
  const int why = errno;
  close(file);
  EXPECT_TRUE(free || why == EAGAIN || why == EACCES) << std::strerror(why);
  return free;
}

TEST(OneRunAtATime, TheLockIsTheOneTheWindowsProgramTakesUnderWine) {
  const Files game = installation::SampleGame();
  {
    SCOPED_TRACE("the Windows program's lock held");
    installation::ScratchFolder folder;
    installation::Write(game, folder.Path());
    fs::create_directories(folder.Path() / installation::BackupFolder);
    const RecordLockHolder windows(folder.Path() / installation::LockPath);
    ASSERT_TRUE(windows.Held());
    const Files before = installation::Read(folder.Path());
    const BoxHost run = RunHere(folder.Path());
    EXPECT_FALSE(run.closed);
    EXPECT_NE(run.box.find("Quilmarch is already changing this game's files"), std::string::npos)
        << run.box;
    EXPECT_EQ(installation::NotUnchanged(before, installation::Read(folder.Path())),
              std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("the Linux program held in its run");
    installation::ScratchFolder folder;
    installation::Write(game, folder.Path());
    std::unique_ptr<HeldChild> first = HeldRun(folder.Path());
    ASSERT_TRUE(first->Held());
    EXPECT_FALSE(RecordLockFree(folder.Path() / installation::LockPath));
    EXPECT_TRUE(first->GoOn().exit_code == 0);
    EXPECT_TRUE(RecordLockFree(folder.Path() / installation::LockPath));
  }
}

TEST(OneRunAtATime, TheLockEndsWithAKilledRun) {
  const Files game = installation::SampleGame();
  installation::ScratchFolder folder;
  installation::Write(game, folder.Path());
  std::unique_ptr<HeldChild> first = HeldRun(folder.Path());
  ASSERT_TRUE(first->Held());
  first->Kill();
  const BoxHost after = RunHere(folder.Path());
  EXPECT_TRUE(after.closed) << after.box;
}

TEST(OneRunAtATime, RunsOnTwoGameFoldersDoNotWaitForEachOther) {
  const Files game = installation::SampleGame();
  installation::ScratchFolder one, two;
  installation::Write(game, one.Path());
  installation::Write(game, two.Path());
  std::unique_ptr<HeldChild> first = HeldRun(one.Path());
  ASSERT_TRUE(first->Held());
  const BoxHost other = RunHere(two.Path());
  EXPECT_TRUE(other.closed) << other.box;
  EXPECT_TRUE(first->GoOn().exit_code == 0);
}

} // namespace
} // namespace reliability
