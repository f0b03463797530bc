// Every file operation of a restore, failed in turn, on installations that a run changed.
//
// A clean restore is followed first; then it is repeated once per operation, with that one
// failing as the system would fail it. After each, the restore was all or nothing: either every
// file the run changed holds its original again, or every one still holds what the run wrote,
// and nothing else of the game changed; the game loads wherever it loaded before the run; a
// failure is reported naming its file; and the next restore finishes the job (or, where the
// first completed, says there is nothing to put back).

#include "InMemory.h"

#include "Fixtures.h"
#include "GameView.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"

#include "platform/FileFaults.h"
#include "rewrite/Restore.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>

namespace {

using installation::Files;
using platform::FileOp;
namespace faults = platform::faults;
using Journal = std::vector<faults::Operation>;

constexpr std::uint32_t Seed = 1142;

RestoreReport RestoreIn(installation::ScratchFolder& folder, Journal* journal = nullptr,
                        std::optional<std::pair<FileOp, std::uint64_t>> fault = std::nullopt) {
  folder.Enter();
  faults::Reset();
  if (journal)
    faults::StartJournal();
  if (fault)
    faults::FailNth(fault->first, fault->second);
  RestoreReport report = RestoreOriginals();
  if (journal)
    *journal = faults::Journal();
  faults::Reset();
  return report;
}

Files WithoutTemporaries(Files files) {
  for (const std::string& temporary : installation::Temporaries(files))
    files.erase(temporary);
  return files;
}

struct Changed {
  const char* name;
  std::function<Files()> make;
};

void PrintTo(const Changed& changed, std::ostream* out) {
  *out << changed.name;
}

class RestoreFaults : public ::testing::TestWithParam<Changed> {};

TEST_P(RestoreFaults, EveryFailedOperationLeavesAllOrNothingReportedAndTheNextRestoreFinishes) {
  const Files old = GetParam().make();
  const installation::Result run = installation::Model(old, Seed);
  ASSERT_EQ(run.outcome, installation::Outcome::Completed);
  const Files& changed = run.files;
  const Files restored = installation::Restored(old, run);
  const installation::Problems playable = installation::Check(old);

  Journal clean;
  {
    installation::ScratchFolder folder(reliability::InMemory());
    installation::Write(changed, folder.Path());
    const RestoreReport report = RestoreIn(folder, &clean);
    ASSERT_TRUE(report.completed && !report.stop) << report.stop.value_or("");
    ASSERT_EQ(installation::FirstDifference(installation::Read(folder.Path()), restored), "");
    ASSERT_EQ(report.put_back.size(), run.written.size());
  }
  std::map<FileOp, std::uint64_t> counts;
  for (const faults::Operation& operation : clean)
    ++counts[operation.op];

  int all_old = 0, all_back = 0;
  for (const auto& [op, count] : counts) {
    for (std::uint64_t nth = 1; nth <= count; ++nth) {
      SCOPED_TRACE(std::string(platform::FileOpName(op)) + " number " + std::to_string(nth));
      installation::ScratchFolder folder(reliability::InMemory());
      installation::Write(changed, folder.Path());
      const RestoreReport failed = RestoreIn(folder, nullptr, std::pair{op, nth});
      const Files now = installation::Read(folder.Path());

      EXPECT_EQ(installation::NeitherOldNorNew(now, changed, restored), std::vector<std::string>{});
      EXPECT_EQ(installation::Regressions(playable, installation::Check(now)),
                std::vector<std::string>{});
      const Files& whole = failed.completed ? restored : changed;
      EXPECT_EQ(installation::FirstDifference(WithoutTemporaries(now), whole), "")
          << "not all or nothing";
      (failed.completed ? all_back : all_old) += 1;
      if (op != FileOp::Delete) {
        EXPECT_EQ(installation::Temporaries(now), std::vector<std::string>{});
      }
      if (!failed.completed) {
        ASSERT_TRUE(failed.stop.has_value()) << "a failure that was not reported";
        EXPECT_NE(failed.stop->find("the game's files are as they were"), std::string::npos)
            << *failed.stop;
      }

      const RestoreReport again = RestoreIn(folder);
      const Files after = installation::Read(folder.Path());
      if (failed.completed) {
        EXPECT_FALSE(again.completed);
        ASSERT_TRUE(again.stop.has_value());
        EXPECT_NE(again.stop->find("Nothing to put back"), std::string::npos) << *again.stop;
        EXPECT_EQ(installation::FirstDifference(WithoutTemporaries(after), restored), "");
      } else {
        EXPECT_TRUE(again.completed && !again.stop) << again.stop.value_or("");
        EXPECT_EQ(installation::FirstDifference(after, restored), "");
        EXPECT_EQ(installation::Unexpected(restored, folder.Path()), std::vector<std::string>{});
      }
    }
  }
  EXPECT_GT(all_old, 0);
  EXPECT_GT(all_back, 0);
  std::cout << "restore fault sweep of " << GetParam().name << ": " << clean.size()
            << " fault points, " << all_old << " left what the run wrote, " << all_back
            << " put everything back\n";
}

INSTANTIATE_TEST_SUITE_P(
    Installations, RestoreFaults,
    ::testing::Values(Changed{"OriginalRelease", installation::OriginalRelease},
                      Changed{"CommunityEdition", installation::CommunityEdition}),
    [](const ::testing::TestParamInfo<Changed>& info) { return std::string(info.param.name); });

} // namespace
