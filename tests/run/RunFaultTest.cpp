// Every operation the run performs on the system, failed in turn through the file layer's fault
// seam: each failure is reported in an error box that names the file, and the game's files are
// left either as they were (what was replaced put back), with no temporary file behind and only
// copies of the originals added to the backup, or, after the last replace, all new.

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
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
         Says(text, "'ctp2_data") || Says(text, "'Scenarios") || Says(text, "'quilmarch-backup") ||
         Says(text, installation::Utf8(fs::current_path())); // the game folder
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
      if (Says(error, "Every file was replaced")) {
        // Only the folders' syncs and the removal of the old versions' names come after the
        // renames; one that is not removed stays, holding the old version.
        EXPECT_TRUE(op == FileOp::Sync || op == FileOp::Delete) << error;
        EXPECT_TRUE(host.Closed()) << "the run is done: the window closes after the box";
        Files expected = replaced;
        for (const std::string& path : installation::Temporaries(after)) {
          for (const std::string& file : order) {
            if (path == installation::OldOf(file))
              expected[path] = game.at(file);
          }
        }
        EXPECT_EQ(installation::FirstDifference(after, expected), "");
      } else {
        // Nothing was changed, or what was replaced was put back: the game's files as they
        // were, and the copies kept so far in the backup.
        EXPECT_FALSE(host.Closed());
        EXPECT_TRUE(Says(error, Says(error, "put back") ? "the game's files are as they were"
                                                        : "Nothing was changed"))
            << error;
        EXPECT_EQ(installation::NotUnchangedButKept(game, after), std::vector<std::string>{});
        if (Says(error, "put back")) {
          // A rename, or the sync of one step's folders before the next step.
          EXPECT_TRUE(op == FileOp::Rename || op == FileOp::Sync) << error;
          for (const std::string& path : order)
            EXPECT_EQ(after.at(installation::BackupOf(path)), game.at(path)) << path;
        }
        // Running again makes every file anew.
        RecordingHost again;
        RandomizationRun(again, kSeed + 1);
        EXPECT_TRUE(again.Closed());
        EXPECT_EQ(
            installation::FirstDifference(folder.Now(), installation::Model(game, kSeed + 1).files),
            "");
      }
      if (HasFatalFailure())
        return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachOperation, RunFaults,
                         ::testing::Values(FileOp::Open, FileOp::Create, FileOp::Read, FileOp::Seek,
                                           FileOp::Write, FileOp::Sync, FileOp::Close,
                                           FileOp::Rename, FileOp::Delete, FileOp::Link,
                                           FileOp::Lock, FileOp::Own, FileOp::MakeFolder),
                         [](const auto& info) {
                           return std::string(platform::FileOpName(info.param));
                         });

} // namespace
