// Every operation the run performs on the system, failed in turn through the file layer's fault
// seam: each failure is reported in an error box that names the file, and the game's files are
// left either as they were, with no temporary file behind, or (a rename failing midway) as the
// box says, with the new versions not yet in place kept beside them.

#include "GameFolder.h"
#include "RecordingHost.h"
#include "RunModel.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::FileOp;
using run_model::Game;

constexpr std::uint32_t kSeed = 77;

// The sample, and one large enough that every file takes several reads and writes.
std::vector<Game> Games() {
  Game big = SampleGame();
  std::string extra;
  for (int i = 0; extra.size() < 300 * 1024; ++i)
    extra += "ADVANCE_FILLER_" + std::to_string(i) + "\t\t\"A string of the game\"\r\n";
  big.descriptions += extra;
  for (int i = 0; i < 400; ++i)
    big.civilisation += "CIV_" + std::to_string(i) +
                        "\r\n{\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_OLD\"\r\n"
                        "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_OLD\"\r\n}\r\n";
  big.personalities += std::string(100 * 1024, '#') + "\r\n";
  return {SampleGame(), big};
}

platform::faults::Counts CleanRun(const Game& game) {
  GameFolder folder;
  folder.Put(game);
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

bool NamesAFile(const std::string& text) {
  return Says(text, "civilisation.txt") || Says(text, "personalities.txt") ||
         Says(text, "gl_str.txt");
}

class RunFaults : public ::testing::TestWithParam<FileOp> {};

TEST_P(RunFaults, AreReportedAndLeaveTheFilesAsTheBoxSays) {
  const FileOp op = GetParam();
  for (const Game& game : Games()) {
    const Game replaced = run_model::Model(game, kSeed).files;
    const std::uint64_t performed = CleanRun(game)[op];
    if (op != FileOp::Seek) { // seeks may all stay inside the read-ahead
      EXPECT_GT(performed, 0u);
    }
    for (std::uint64_t n = 1; n <= performed; ++n) {
      SCOPED_TRACE(std::string(platform::FileOpName(op)) + " number " + std::to_string(n) + " of " +
                   std::to_string(performed) + ", game of " +
                   std::to_string(game.descriptions.size()) + " bytes");
      GameFolder folder;
      folder.Put(game);
      const int open_before = OpenFileCount();
      platform::faults::Reset();
      platform::faults::FailNth(op, n);
      RecordingHost host;
      RandomizationRun(host, kSeed);
      platform::faults::Reset();
      EXPECT_EQ(OpenFileCount(), open_before) << "a file left open";

      const std::string error = host.OnlyError();
      ASSERT_FALSE(error.empty()) << "not reported, or more than one box";
      EXPECT_TRUE(NamesAFile(error)) << error;
      const Game after = folder.Get(); // all three data files are there, whatever happened
      const std::vector<std::string> temps = folder.Temporaries();
      if (op == FileOp::Rename && n > 1) {
        // civilisation.txt first, then personalities.txt, then gl_str.txt.
        const bool pers_done = n > 2;
        EXPECT_EQ(after.civilisation, replaced.civilisation);
        EXPECT_EQ(after.personalities, pers_done ? replaced.personalities : game.personalities);
        EXPECT_EQ(after.descriptions, game.descriptions);
        EXPECT_TRUE(Says(error, pers_done ? "civilisation.txt and personalities.txt were replaced"
                                          : "civilisation.txt was replaced"))
            << error;
        EXPECT_TRUE(Says(error, "run Quilmarch again")) << error;
        const std::string gl_temp = GameFolder::TempOf(GameFolder::Descriptions());
        const std::string pers_temp = GameFolder::TempOf(GameFolder::Personalities());
        std::vector<std::string> kept = {gl_temp};
        if (!pers_done)
          kept.insert(kept.begin(), pers_temp);
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(temps, kept);
        EXPECT_EQ(GameFolder::Read(gl_temp), replaced.descriptions);
        if (!pers_done) {
          EXPECT_EQ(GameFolder::Read(pers_temp), replaced.personalities);
        }
        // Running again brings the three files back in line.
        RecordingHost again;
        RandomizationRun(again, kSeed + 1);
        EXPECT_TRUE(again.Closed());
        EXPECT_EQ(folder.Get(), run_model::Model(after, kSeed + 1).files);
        EXPECT_TRUE(folder.Temporaries().empty());
      } else if (Says(error, "All three files were replaced")) {
        EXPECT_EQ(op, FileOp::Sync); // only the folders' syncs come after the renames
        EXPECT_EQ(after, replaced);
        EXPECT_TRUE(temps.empty());
      } else {
        EXPECT_TRUE(Says(error, "Nothing was changed")) << error;
        EXPECT_EQ(after, game);
        EXPECT_TRUE(temps.empty()) << temps.front();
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
