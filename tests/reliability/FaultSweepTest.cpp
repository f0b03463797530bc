// Every file operation of a run on a whole installation, failed in turn.
//
// A clean run is followed first: every open (of a file or of a folder to list it), create,
// read, seek, write, sync, close, rename and removal it performs, in order, with its path. Then
// the run is repeated once per operation, with exactly that one failing as the system would
// fail it. After each:
// - every file of the installation holds its old content or its complete new one (the
//   model's), and exactly what the moment of the failure allows: before the first replace, and
//   when a replace fails after others succeeded (they are put back), every file is old and no
//   temporary file is left, and the backup holds the copies made before the failure; after the
//   last replace everything is new, a second name that could not be removed aside;
// - one error box with caption "Error" names the path of the failed operation (relative to the
//   game folder: every table is a gl_str.txt), and after a failed replace says that the files
//   are as they were;
// - a following clean run completes, makes of what it finds what the model makes of it, leaves
//   nothing behind, and every way to play the game that loaded before the first run loads.

#include "InMemory.h"

#include "Fixtures.h"
#include "GameView.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

namespace {

using installation::Files;
using platform::FileOp;
namespace faults = platform::faults;
using Journal = std::vector<faults::Operation>;

constexpr std::uint32_t Seed = 1141;

struct Shown {
  std::vector<std::string> errors;
  std::vector<std::string> captions;
  int messages = 0;
  bool closed = false;
};

class RecordingHost : public RunHost {
public:
  explicit RecordingHost(Shown& shown) : shown_(shown) {}
  void ShowMessage(const std::string&) override { ++shown_.messages; }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    shown_.errors.push_back(text);
    shown_.captions.push_back(caption);
  }
  void CloseMainWindow() override { shown_.closed = true; }

private:
  Shown& shown_;
};

// One run in folder (the run works in the current directory, as in the game), with the
// journal of its file operations; with fault set, the nth operation of its kind fails.
struct Faulted {
  FileOp op;
  std::uint64_t nth;
};
Shown RunIn(installation::ScratchFolder& folder, Journal* journal = nullptr,
            std::optional<Faulted> fault = std::nullopt) {
  folder.Enter();
  Shown shown;
  RecordingHost host(shown);
  faults::Reset();
  if (journal)
    faults::StartJournal();
  if (fault)
    faults::FailNth(fault->op, fault->nth);
  RandomizationRun(host, Seed);
  if (journal)
    *journal = faults::Journal();
  faults::Reset();
  return shown;
}

bool Completed(const Shown& shown) {
  return shown.closed && shown.errors.empty() && shown.messages == 0;
}

// The data file of a temporary file; empty for a path that is none.
std::string DataFileOf(const std::string& path) {
  const std::size_t name = path.rfind('/') + 1; // npos + 1 is 0
  return path.compare(name, 1, "~") == 0 ? path.substr(0, name) + path.substr(name + 1) : "";
}

// The index in journal of the nth operation of kind op; journal.size() when there is none.
std::size_t IndexOf(const Journal& journal, FileOp op, std::uint64_t nth) {
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (journal[i].op == op && ++seen == nth)
      return i;
  }
  return journal.size();
}

// A rename of a temporary file over a data file, not into the backup.
bool Replaces(const faults::Operation& operation) {
  return operation.op == FileOp::Rename &&
         !operation.target.starts_with(installation::BackupOf(""));
}

// The model's run on, and the game's view of, the installations that repairs find and leave:
// a handful of mixtures of old and new files, met again and again.
class Memo {
public:
  const Files& ModelOf(const Files& found) {
    for (const auto& [files, made] : models_)
      if (files == found)
        return made;
    return models_.emplace_back(found, installation::Model(found, Seed).files).second;
  }
  const installation::Problems& CheckOf(const Files& found) {
    for (const auto& [files, problems] : checks_)
      if (files == found)
        return problems;
    return checks_.emplace_back(found, installation::Check(found)).second;
  }

private:
  // A deque, so that what was handed out stays where it is.
  std::deque<std::pair<Files, Files>> models_;
  std::deque<std::pair<Files, installation::Problems>> checks_;
};

// Where the failure of an operation falls: what it may leave depends on it.
enum class Moment {
  BeforeTheFirstReplace,
  BetweenTwoReplaces, // the files already replaced are put back
  AfterTheLastReplace,
  // While a temporary file the run has no use for (that of a table without the barbarians'
  // description) is thrown away: writing out its last bytes or closing it may fail unreported,
  // since nothing depends on it; failing to remove it leaves it there, and is reported.
  WhileThrowingAway,
};

struct Sweep {
  const Files& old;
  const Files& new_files;
  const std::vector<std::string>& written; // in the order of replacing
  const installation::Problems& playable;  // the game's view before the first run
  const Journal& clean;                    // the operations of a clean run

  // Operation at of the clean run is on a temporary file that is never renamed, after the
  // last operation on its data file: the temporary file is being thrown away.
  bool ThrowingAway(std::size_t at) const {
    const std::string& temporary = clean[at].path;
    const std::string data = DataFileOf(temporary);
    if (!old.contains(data)) // no temporary file of a game's file: the lock, a second name
      return false;
    for (std::size_t i = 0; i < clean.size(); ++i) {
      if ((clean[i].op == FileOp::Rename && clean[i].path == temporary) ||
          (i > at && clean[i].path == data))
        return false;
    }
    return true;
  }

  // Fails the nth operation of kind op, which is operation at of the clean run, and judges
  // what the run did about it and what the next run makes of what it left.
  void Strike(FileOp op, std::uint64_t nth, std::size_t at, Moment& moment, Memo& memo) const {
    const faults::Operation& struck = clean[at];
    installation::ScratchFolder folder(reliability::InMemory());
    installation::Write(old, folder.Path());
    Journal journal;
    const Shown failed = RunIn(folder, &journal, Faulted{op, nth});

    // The run did what the clean run did up to the failure.
    ASSERT_GT(journal.size(), at) << "the failed operation was never attempted";
    EXPECT_TRUE(std::equal(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                           journal.begin()));

    // What the moment of the failure allows: the files as they were, with the lock once it was
    // taken and the copies kept before the failure, or every file new.
    std::size_t replaced = 0;
    Files expected = old;
    for (std::size_t i = 0; i < at; ++i) {
      replaced += Replaces(clean[i]) ? 1 : 0;
      if (clean[i].op == FileOp::Lock)
        expected.try_emplace(installation::LockPath);
      if (clean[i].op == FileOp::Rename && !Replaces(clean[i]))
        expected[clean[i].target] = new_files.at(clean[i].target);
    }
    if (op == FileOp::Lock) // the lock file is made before locking it fails
      expected.try_emplace(installation::LockPath);
    if (replaced == written.size()) {
      moment = Moment::AfterTheLastReplace;
      expected = new_files;
    } else if (ThrowingAway(at) && op != FileOp::Delete) {
      moment = Moment::WhileThrowingAway;
      expected = new_files;
    } else if ((Replaces(struck) || struck.op == FileOp::Sync) && replaced > 0) {
      // A rename that fails, or the sync of the folders of one step before the next.
      moment = Moment::BetweenTwoReplaces;
    } else {
      moment = Moment::BeforeTheFirstReplace;
      ASSERT_EQ(replaced, 0u) << "a failure between two replaces that was no rename";
    }
    const Files now = installation::Read(folder.Path());
    if (op == FileOp::Delete && (ThrowingAway(at) || moment == Moment::AfterTheLastReplace)) {
      // It could not be removed; what it holds is of no account.
      EXPECT_TRUE(now.contains(struck.path));
      if (now.contains(struck.path))
        expected[struck.path] = now.at(struck.path);
    }
    EXPECT_EQ(installation::NeitherOldNorNew(now, old, new_files), std::vector<std::string>{});
    EXPECT_EQ(installation::FirstDifference(now, expected), "");
    EXPECT_EQ(installation::Unexpected(expected, folder.Path()), std::vector<std::string>{});

    // One box, naming what failed.
    EXPECT_EQ(failed.messages, 0);
    EXPECT_EQ(failed.closed,
              moment == Moment::AfterTheLastReplace || moment == Moment::WhileThrowingAway);
    EXPECT_EQ(failed.errors.size(), moment == Moment::WhileThrowingAway ? 0u : 1u)
        << "the failure was not reported, or a harmless one stopped the run";
    if (failed.errors.size() == 1) {
      const std::string& box = failed.errors[0];
      EXPECT_EQ(failed.captions[0], "Error");
      // The game folder by its whole path: "." says nothing to a player.
      const std::string named = struck.path == "." ? folder.Path().string() : struck.path;
      EXPECT_NE(box.find("'" + named + "'"), std::string::npos) << box;
      if (moment == Moment::BetweenTwoReplaces) {
        EXPECT_NE(box.find("put back: the game's files are as they were"), std::string::npos)
            << box;
      }
    }

    // The repair.
    Files found = now;
    for (const std::string& temporary : installation::Temporaries(found))
      found.erase(temporary);
    const Shown again = RunIn(folder);
    EXPECT_TRUE(Completed(again)) << "the run after the failure did not complete: "
                                  << (again.errors.empty() ? "" : again.errors[0]);
    const Files repaired = installation::Read(folder.Path());
    EXPECT_EQ(installation::FirstDifference(repaired, memo.ModelOf(found)), "");
    EXPECT_EQ(installation::Unexpected(repaired, folder.Path()), std::vector<std::string>{});
    EXPECT_EQ(installation::Regressions(playable, memo.CheckOf(repaired)),
              std::vector<std::string>{});
  }
};

struct Swept {
  const char* name;
  std::function<Files()> make;
  // Every file the run writes is read and written in at least this many operations.
  int operations_a_file = 1;
};

void PrintTo(const Swept& swept, std::ostream* out) {
  *out << swept.name;
}

class FaultSweep : public ::testing::TestWithParam<Swept> {};

TEST_P(FaultSweep, EveryFailedOperationKeepsEachFileOldOrNewIsReportedAndRepaired) {
  const Files old = GetParam().make();
  const installation::Result model = installation::Model(old, Seed);
  ASSERT_EQ(model.outcome, installation::Outcome::Completed);
  const installation::Problems playable = installation::Check(old);

  // The clean run: what it does, and in which order it replaces.
  Journal clean;
  {
    installation::ScratchFolder folder(reliability::InMemory());
    installation::Write(old, folder.Path());
    const Shown shown = RunIn(folder, &clean);
    ASSERT_TRUE(Completed(shown)) << (shown.errors.empty() ? "" : shown.errors[0]);
    ASSERT_EQ(installation::FirstDifference(installation::Read(folder.Path()), model.files), "");
  }
  std::vector<std::string> renamed;
  std::map<std::string, int> reads, writes;
  std::map<FileOp, std::uint64_t> counts;
  for (const faults::Operation& operation : clean) {
    if (operation.op == FileOp::Rename) {
      EXPECT_EQ(operation.path, installation::TempOf(operation.target));
    }
    if (Replaces(operation))
      renamed.push_back(operation.target);
    reads[operation.path] += operation.op == FileOp::Read ? 1 : 0;
    writes[operation.path] += operation.op == FileOp::Write ? 1 : 0;
    ++counts[operation.op];
  }
  ASSERT_EQ(renamed, model.written) << "the run replaces other files, or in another order";
  for (const std::string& path : model.written) {
    EXPECT_GE(reads[path], GetParam().operations_a_file) << path;
    EXPECT_GE(writes[installation::TempOf(path)], GetParam().operations_a_file) << path;
  }

  const Sweep sweep{old, model.files, model.written, playable, clean};
  std::map<Moment, int> moments;
  Memo memo;
  for (const auto& [op, count] : counts) {
    for (std::uint64_t nth = 1; nth <= count; ++nth) {
      const std::size_t at = IndexOf(clean, op, nth);
      SCOPED_TRACE(std::string(platform::FileOpName(op)) + " number " + std::to_string(nth) +
                   " (operation " + std::to_string(at + 1) + " of " + std::to_string(clean.size()) +
                   ", on " + clean[at].path + ")");
      Moment moment = Moment::BeforeTheFirstReplace;
      sweep.Strike(op, nth, at, moment, memo);
      ++moments[moment];
    }
  }

  // Between the steps of replacing: the syncs of the folders of the steps before the last.
  int step_syncs = 0;
  std::size_t replaces = 0;
  for (const faults::Operation& operation : clean) {
    replaces += Replaces(operation) ? 1 : 0;
    step_syncs += operation.op == FileOp::Sync && replaces > 0 && replaces < model.written.size();
  }
  EXPECT_GE(step_syncs, 2) << "the tables' folders and personalities.txt's are synced between";
  const int between = moments[Moment::BetweenTwoReplaces];
  EXPECT_EQ(between + 1, static_cast<int>(model.written.size()) + step_syncs)
      << "every rename but the first, and every sync between two steps, falls between two "
         "replaces";
  std::cout << "fault sweep of " << GetParam().name << ": " << model.written.size()
            << " files written, " << clean.size() << " fault points ("
            << moments[Moment::BeforeTheFirstReplace] << " before the first replace, " << between
            << " between two, " << moments[Moment::AfterTheLastReplace] << " after the last, "
            << moments[Moment::WhileThrowingAway] << " while throwing a file away):";
  for (const auto& [op, count] : counts)
    std::cout << " " << platform::FileOpName(op) << " " << count;
  std::cout << "\n";
  ::testing::Test::RecordProperty("fault_points", static_cast<int>(clean.size()));
}

// The original release grown to files of several blocks, with a table of a third language that
// lacks the barbarians' description: the run reads it through, finds no place for the new
// lines and leaves it as it is.
Files LargeOriginalRelease() {
  Files files = installation::OriginalRelease();
  files["ctp2_data/french/gamedata/gl_str.txt"] = "WORLD_TITLE\t\t\"Un petit monde\"\r\n";
  return installation::Enlarged(files, 256 << 10);
}

// The sample's and the fixtures' files fit in one block of the file layer each; the large
// installation's take several, so that reads and writes also fail in the middle of a file,
// after earlier blocks went through.
INSTANTIATE_TEST_SUITE_P(
    Installations, FaultSweep,
    ::testing::Values(Swept{"SampleGame", installation::SampleGame},
                      Swept{"OriginalRelease", installation::OriginalRelease},
                      Swept{"CommunityEdition", installation::CommunityEdition},
                      Swept{"LargeOriginalRelease", LargeOriginalRelease, 4}),
    [](const ::testing::TestParamInfo<Swept>& info) { return std::string(info.param.name); });

} // namespace
