// A request to end the program (SIGTERM, as when the player logs off; SIGINT, Ctrl+C; SIGHUP,
// the terminal closed) at every operation of a run: before the files are replaced it ends the
// run at once, and every file is old; from the first second name of the commit to its last
// removal it waits until the commit is over, and every file is new, with nothing left beside
// them and no box. When a replace fails, or memory runs out in the middle of replacing, the
// request waits until what was replaced is put back. A request the program was started to
// ignore (nohup, a job in the background) stays ignored, also during the commit.

#include "ChildProcess.h"
#include "InMemory.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace reliability {
namespace {

using installation::Files;
using platform::FileOp;
namespace faults = platform::faults;

constexpr std::uint32_t Seed = 6061;

struct NoHost : RunHost {
  void ShowMessage(const std::string&) override {}
  void ErrorBox(const std::string&, const std::string&) override {}
  void CloseMainWindow() override {}
};

// The operations of a completed run on game, in order.
std::vector<faults::Operation> JournalOf(const Files& game) {
  installation::ScratchFolder folder(InMemory());
  installation::Write(game, folder.Path());
  folder.Enter();
  faults::Reset();
  faults::StartJournal();
  NoHost host;
  RandomizationRun(host, Seed);
  std::vector<faults::Operation> journal = faults::Journal();
  faults::Reset();
  return journal;
}

const char* NameOf(int sig) {
  return sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
}

constexpr int Requests[] = {SIGTERM, SIGINT, SIGHUP};

TEST(EndRequest, WaitsForTheCommitAndEndsTheProgramAtOnceElsewhere) {
  const Files old = installation::SampleGame();
  const installation::Result model = installation::Model(old, Seed);
  ASSERT_EQ(model.outcome, installation::Outcome::Completed);

  const std::vector<faults::Operation> journal = JournalOf(old);
  // The commit: from the first removal of a stale second name, just before the first link, to
  // the end.
  std::size_t commit = journal.size();
  for (std::size_t i = 0; i < journal.size() && commit == journal.size(); ++i) {
    if (journal[i].op == FileOp::Link)
      commit = i > 0 && journal[i - 1].op == FileOp::Delete ? i - 1 : i;
  }
  ASSERT_LT(commit, journal.size());

  for (const int sig : Requests) {
    std::map<FileOp, std::uint64_t> counts;
    int waited = 0, ended = 0;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      const FileOp op = journal[i].op;
      const std::uint64_t nth = ++counts[op];
      SCOPED_TRACE(std::string(NameOf(sig)) + " before " + platform::FileOpName(op) + " " +
                   std::to_string(nth) + " (operation " + std::to_string(i + 1) + " of " +
                   std::to_string(journal.size()) + ", on " + journal[i].path + ")");
      installation::ScratchFolder folder(InMemory());
      installation::Write(old, folder.Path());
      ChildOptions options;
      options.args = {QUILMARCH_RUN_CHILD,      folder.Path().string(), std::to_string(Seed),
                      platform::FileOpName(op), std::to_string(nth),    NameOf(sig)};
      const ChildOutcome outcome = RunChildProcess(options);
      ASSERT_EQ(outcome.failure, "");
      EXPECT_FALSE(outcome.exited) << outcome.output;
      EXPECT_EQ(outcome.signal, sig) << outcome.output;
      EXPECT_EQ(outcome.output.find("error:"), std::string::npos) << outcome.output;
      const Files now = installation::Read(folder.Path());
      if (i >= commit) {
        ++waited;
        EXPECT_EQ(installation::FirstDifference(now, model.files), "") << "not all new";
      } else {
        ++ended;
        EXPECT_EQ(installation::NeitherOldNorNew(now, old, model.files),
                  std::vector<std::string>{});
        for (const std::string& path : model.written)
          EXPECT_EQ(now.at(path), old.at(path)) << "replaced before the commit: " << path;
      }
    }
    EXPECT_GT(waited, 10);
    EXPECT_GT(ended, 10);
  }
}

// The requests the program was started to ignore, each alone: nohup ignores SIGHUP, a shell
// starts a job in the background ignoring SIGINT.
constexpr int Ignorable[] = {SIGHUP, SIGINT};

TEST(EndRequest, OneTheProgramWasStartedToIgnoreIsIgnoredThroughoutTheRun) {
  const Files old = installation::SampleGame();
  const installation::Result model = installation::Model(old, Seed);
  ASSERT_EQ(model.outcome, installation::Outcome::Completed);
  const std::vector<faults::Operation> journal = JournalOf(old);
  for (const int ignored : Ignorable) {
    std::map<FileOp, std::uint64_t> counts;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      const FileOp op = journal[i].op;
      const std::uint64_t nth = ++counts[op];
      SCOPED_TRACE(std::string(NameOf(ignored)) + ", ignored from the start, before " +
                   platform::FileOpName(op) + " " + std::to_string(nth) + " (on " +
                   journal[i].path + ")");
      installation::ScratchFolder folder(InMemory());
      installation::Write(old, folder.Path());
      ChildOptions options;
      options.args = {QUILMARCH_RUN_CHILD,      folder.Path().string(), std::to_string(Seed),
                      platform::FileOpName(op), std::to_string(nth),    NameOf(ignored)};
      options.ignored_signals = {ignored};
      const ChildOutcome outcome = RunChildProcess(options);
      ASSERT_EQ(outcome.failure, "");
      EXPECT_TRUE(outcome.exited && outcome.exit_code == 0)
          << "ended by signal " << outcome.signal << "\n"
          << outcome.output;
      EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Path()), model.files), "");
    }
  }
}

// The signals /proc says the process pid ignores or catches ("SigIgn", "SigCgt"), as a mask of
// bit sig - 1.
std::uint64_t SignalMask(int pid, const std::string& which) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(which + ":", 0) == 0)
      return std::strtoull(line.c_str() + which.size() + 1, nullptr, 16);
  }
  ADD_FAILURE() << "no " << which << " in /proc/" << pid << "/status";
  return 0;
}

bool Has(std::uint64_t mask, int sig) {
  return (mask >> (sig - 1) & 1) != 0;
}

// What the system has the program do with each request while the commit holds them: catch it,
// but leave ignored what it was started to ignore, which then never ends it.
TEST(EndRequest, DuringTheCommitIsCaughtUnlessTheProgramWasStartedToIgnoreIt) {
  const Files old = installation::SampleGame();
  const installation::Result model = installation::Model(old, Seed);
  ASSERT_EQ(model.outcome, installation::Outcome::Completed);
  // The last replace of a completed run is made inside the commit.
  const std::vector<faults::Operation> journal = JournalOf(old);
  std::uint64_t renames = 0;
  for (const faults::Operation& entry : journal)
    renames += entry.op == FileOp::Rename ? 1 : 0;
  ASSERT_GT(renames, 0u);
  for (const int ignored : {0, SIGHUP, SIGINT}) {
    SCOPED_TRACE(ignored == 0 ? std::string("nothing ignored")
                              : std::string(NameOf(ignored)) + " ignored from the start");
    installation::ScratchFolder folder(InMemory());
    installation::Write(old, folder.Path());
    ChildOptions started;
    if (ignored != 0)
      started.ignored_signals = {ignored};
    HeldChild child({QUILMARCH_RUN_CHILD, folder.Path().string(), std::to_string(Seed), "rename",
                     std::to_string(renames), "hold"},
                    60, started);
    ASSERT_TRUE(child.Held()) << child.Output();
    const std::uint64_t caught = SignalMask(child.Pid(), "SigCgt");
    const std::uint64_t left_ignored = SignalMask(child.Pid(), "SigIgn");
    for (const int sig : Requests) {
      EXPECT_EQ(Has(caught, sig), sig != ignored) << NameOf(sig) << " caught";
      EXPECT_EQ(Has(left_ignored, sig), sig == ignored) << NameOf(sig) << " ignored";
    }
    if (ignored != 0)
      child.Signal(ignored);
    const ChildOutcome outcome = child.GoOn();
    EXPECT_TRUE(outcome.exited && outcome.exit_code == 0)
        << "ended by signal " << outcome.signal << "\n"
        << outcome.output;
    EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Path()), model.files), "");
  }
}

TEST(EndRequest, WaitsUntilWhatWasReplacedIsPutBack) {
  const Files old = installation::SampleGame();
  const installation::Result model = installation::Model(old, Seed);
  ASSERT_EQ(model.outcome, installation::Outcome::Completed);
  // Renames into the backup first, one a file; then the replaces.
  const std::uint64_t before_replacing = model.written.size();
  const std::uint64_t last = model.written.size();
  struct Case {
    const char* what;
    std::uint64_t replace; // the one that fails
    const char* how;
  };
  const Case cases[] = {
      {"a table's replace fails", 3, "fail"},
      {"civilisation.txt's replace fails", last, "fail"},
      {"memory runs out at a table's replace", 3, "throw"},
      {"memory runs out at civilisation.txt's replace", last, "throw"},
  };
  const struct {
    const char* name;
    int sig;
  } requests[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  for (const Case& c : cases) {
    for (const auto& request : requests) {
      SCOPED_TRACE(std::string(request.name) + " while putting back: " + c.what);
      installation::ScratchFolder folder(InMemory());
      installation::Write(old, folder.Path());
      ChildOptions options;
      // The request comes just before the first rename that puts back.
      options.args = {QUILMARCH_RUN_CHILD,
                      folder.Path().string(),
                      std::to_string(Seed),
                      "rename",
                      std::to_string(before_replacing + c.replace),
                      c.how,
                      "rename",
                      std::to_string(before_replacing + c.replace + 1),
                      request.name};
      const ChildOutcome outcome = RunChildProcess(options);
      ASSERT_EQ(outcome.failure, "");
      EXPECT_FALSE(outcome.exited) << outcome.output;
      EXPECT_EQ(outcome.signal, request.sig) << outcome.output;
      const Files now = installation::Read(folder.Path());
      EXPECT_EQ(installation::NotUnchangedButKept(old, now), std::vector<std::string>{})
          << "not all put back before the program ended";
    }
  }
}

} // namespace
} // namespace reliability
