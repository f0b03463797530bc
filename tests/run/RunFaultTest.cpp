// Every operation the run performs on the system, failed in turn through the file layer's fault
// seam: each failure is reported in an error box that names the file, and the game's files are
// left either as they were, with no temporary file behind, or (a rename failing midway) as the
// box says, with the new versions not yet in place kept beside them.

#include "Fixtures.h"
#include "Installation.h"
#include "Model.h"
#include "OpenFiles.h"
#include "RecordingHost.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using installation::Files;
using platform::FileOp;

constexpr std::uint32_t kSeed = 77;

// The sample, and one large enough that every file takes several reads and writes.
std::vector<Files> Games() {
  Files big = installation::SampleGame();
  std::string extra;
  for (int i = 0; extra.size() < 300 * 1024; ++i)
    extra += "ADVANCE_FILLER_" + std::to_string(i) + "\t\t\"A string of the game\"\r\n";
  big[installation::EnglishTablePath] += extra;
  big["ctp2_data/german/gamedata/gl_str.txt"] += extra;
  for (int i = 0; i < 400; ++i)
    big[installation::CivilisationPath] += "CIV_" + std::to_string(i) +
                                           "\r\n{\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_OLD\"\r\n"
                                           "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_OLD\"\r\n}\r\n";
  big[installation::PersonalitiesPath] += std::string(100 * 1024, '#') + "\r\n";
  return {installation::SampleGame(), big};
}

// The files the run replaces, in its order, and how its boxes name each.
std::vector<std::string> ReplaceOrder(const Files& game) {
  std::vector<std::string> order = {installation::CivilisationPath, installation::PersonalitiesPath,
                                    installation::EnglishTablePath};
  for (const std::string& table : installation::model::OtherTables(game))
    order.push_back(table);
  return order;
}
std::string Shown(const std::string& path) {
  if (path == installation::CivilisationPath || path == installation::PersonalitiesPath)
    return installation::FileName(path);
  return fs::path(path).make_preferred().string();
}

platform::faults::Counts CleanRun(const Files& game) {
  installation::GameFolder folder(game);
  platform::faults::Reset();
  RecordingHost host;
  RandomizationRun(host, kSeed);
  const platform::faults::Counts counts = platform::faults::Performed();
  platform::faults::Reset();
  EXPECT_TRUE(host.Closed());
  return counts;
}

bool Says(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A file or the folder that failed, by its path in the game folder.
bool NamesAFile(const std::string& text) {
  return Says(text, "civilisation.txt") || Says(text, "personalities.txt") ||
         Says(text, "'ctp2_data") || Says(text, "'Scenarios");
}

class RunFaults : public ::testing::TestWithParam<FileOp> {};

TEST_P(RunFaults, AreReportedAndLeaveTheFilesAsTheBoxSays) {
  const FileOp op = GetParam();
  for (const Files& game : Games()) {
    const Files replaced = installation::Model(game, kSeed).files;
    const std::vector<std::string> order = ReplaceOrder(game);
    const std::uint64_t performed = CleanRun(game)[op];
    if (op != FileOp::Seek) { // seeks may all stay inside the read-ahead
      EXPECT_GT(performed, 0u);
    }
    for (std::uint64_t n = 1; n <= performed; ++n) {
      SCOPED_TRACE(std::string(platform::FileOpName(op)) + " number " + std::to_string(n) + " of " +
                   std::to_string(performed) + ", game of " +
                   std::to_string(game.at(installation::EnglishTablePath).size()) + " bytes");
      installation::GameFolder folder(game);
      const int open_before = OpenFileCount();
      platform::faults::Reset();
      platform::faults::FailNth(op, n);
      RecordingHost host;
      RandomizationRun(host, kSeed);
      platform::faults::Reset();
      EXPECT_EQ(OpenFileCount(), open_before) << "a file left open";

      // One box, and the window closed only when every file was replaced.
      ASSERT_FALSE(host.shown.empty());
      const std::string error = host.shown.front().text;
      ASSERT_EQ(host.shown.front().kind, RecordingHost::Shown::ErrorBox);
      ASSERT_EQ(host.shown.size(), host.Closed() ? 2u : 1u) << "more than one box";
      EXPECT_TRUE(NamesAFile(error)) << error;
      const Files after = folder.Now();
      const std::vector<std::string> temps = installation::Temporaries(after);
      if (op == FileOp::Rename && n > 1) {
        // The first n - 1 files in the run's order are new, the others old, their new
        // versions kept beside them.
        Files expected = game;
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < order.size(); ++i) {
          if (i + 1 < n) {
            expected[order[i]] = replaced.at(order[i]);
          } else {
            expected[installation::TempOf(order[i])] = replaced.at(order[i]);
            kept.push_back(order[i]);
          }
        }
        EXPECT_EQ(installation::FirstDifference(after, expected), "");
        EXPECT_TRUE(Says(error, Shown(order[n - 2]))) << error;
        const char* after_first = kept.size() == 1 ? " was not" : kept.size() == 2 ? " and " : ", ";
        EXPECT_TRUE(Says(error, Shown(kept.front()) + after_first)) << error;
        EXPECT_TRUE(Says(error, "run Quilmarch again")) << error;
        // Running again brings every file back in line.
        RecordingHost again;
        RandomizationRun(again, kSeed + 1);
        EXPECT_TRUE(again.Closed());
        Files without_temps = after;
        for (const std::string& temp : temps)
          without_temps.erase(temp);
        EXPECT_EQ(folder.Now(), installation::Model(without_temps, kSeed + 1).files);
      } else if (Says(error, "Every file was replaced")) {
        EXPECT_EQ(op, FileOp::Sync); // only the folders' syncs come after the renames
        EXPECT_TRUE(host.Closed()) << "the run is done: the window closes after the box";
        EXPECT_EQ(installation::FirstDifference(after, replaced), "");
      } else {
        EXPECT_FALSE(host.Closed());
        EXPECT_TRUE(Says(error, "Nothing was changed")) << error;
        EXPECT_EQ(installation::FirstDifference(after, game), "");
      }
      if (HasFatalFailure())
        return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachOperation, RunFaults,
                         ::testing::Values(FileOp::Open, FileOp::Create, FileOp::Read, FileOp::Seek,
                                           FileOp::Write, FileOp::Sync, FileOp::Close,
                                           FileOp::Rename, FileOp::Delete),
                         [](const auto& info) {
                           return std::string(platform::FileOpName(info.param));
                         });

} // namespace
