// A request to end the program (SIGTERM, as when the player logs off) at every operation of a
// run: before the files are replaced it ends the run at once, and every file is old; from the
// first second name of the commit to its last removal it waits until the commit is over, and
// every file is new, with nothing left beside them and no box. When a replace fails, or memory
// runs out in the middle of replacing, the request waits until what was replaced is put back.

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
#include <filesystem>
#include <map>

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

TEST(EndRequest, WaitsForTheCommitAndEndsTheProgramAtOnceElsewhere) {
  const Files old = installation::SampleGame();
  const installation::Result model = installation::Model(old, Seed);
  ASSERT_EQ(model.outcome, installation::Outcome::Completed);

  std::vector<faults::Operation> journal;
  {
    installation::ScratchFolder folder(InMemory());
    installation::Write(old, folder.Path());
    folder.Enter();
    faults::Reset();
    faults::StartJournal();
    NoHost host;
    RandomizationRun(host, Seed);
    journal = faults::Journal();
    faults::Reset();
  }
  // The commit: from the first removal of a stale second name, just before the first link, to
  // the end.
  std::size_t commit = journal.size();
  for (std::size_t i = 0; i < journal.size() && commit == journal.size(); ++i) {
    if (journal[i].op == FileOp::Link)
      commit = i > 0 && journal[i - 1].op == FileOp::Delete ? i - 1 : i;
  }
  ASSERT_LT(commit, journal.size());

  std::map<FileOp, std::uint64_t> counts;
  int waited = 0, ended = 0;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    const FileOp op = journal[i].op;
    const std::uint64_t nth = ++counts[op];
    SCOPED_TRACE(std::string("SIGTERM before ") + platform::FileOpName(op) + " " +
                 std::to_string(nth) + " (operation " + std::to_string(i + 1) + " of " +
                 std::to_string(journal.size()) + ", on " + journal[i].path + ")");
    installation::ScratchFolder folder(InMemory());
    installation::Write(old, folder.Path());
    ChildOptions options;
    options.args = {QUILMARCH_RUN_CHILD,      folder.Path().string(), std::to_string(Seed),
                    platform::FileOpName(op), std::to_string(nth),    "signal"};
    const ChildOutcome outcome = RunChildProcess(options);
    ASSERT_EQ(outcome.failure, "");
    EXPECT_FALSE(outcome.exited) << outcome.output;
    EXPECT_EQ(outcome.signal, SIGTERM) << outcome.output;
    EXPECT_EQ(outcome.output.find("error:"), std::string::npos) << outcome.output;
    const Files now = installation::Read(folder.Path());
    if (i >= commit) {
      ++waited;
      EXPECT_EQ(installation::FirstDifference(now, model.files), "") << "not all new";
    } else {
      ++ended;
      EXPECT_EQ(installation::NeitherOldNorNew(now, old, model.files), std::vector<std::string>{});
      for (const std::string& path : model.written)
        EXPECT_EQ(now.at(path), old.at(path)) << "replaced before the commit: " << path;
    }
  }
  EXPECT_GT(waited, 10);
  EXPECT_GT(ended, 10);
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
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
                    "signal"};
    const ChildOutcome outcome = RunChildProcess(options);
    ASSERT_EQ(outcome.failure, "");
    EXPECT_FALSE(outcome.exited) << outcome.output;
    EXPECT_EQ(outcome.signal, SIGTERM) << outcome.output;
    const Files now = installation::Read(folder.Path());
    EXPECT_EQ(installation::NotUnchangedButKept(old, now), std::vector<std::string>{})
        << "not all put back before the program ended";
  }
}

} // namespace
} // namespace reliability
