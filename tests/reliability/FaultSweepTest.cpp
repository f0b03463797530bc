// Every file operation of a run on the sample game, failed in turn.
//
// A clean run is counted first: how many opens, creates, reads, seeks, writes, syncs, closes,
// renames and removals it performs. Then the run is repeated once per operation, with exactly
// that one failing as the system would fail it. After each: every data file holds its old or
// its complete new content; an error box named the file; a run that failed before replacing
// left no temporary file, one that failed between two replacements kept the temporary files
// not yet renamed, holding the new contents; and a following clean run completes.

#include "GameFolder.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace reliability {
namespace {

using platform::FileOp;
namespace faults = platform::faults;

constexpr std::uint32_t Seed = 1141;

struct Shown {
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  std::vector<std::string> captions;
  bool closed = false;
};

class RecordingHost : public RunHost {
public:
  explicit RecordingHost(Shown& shown) : shown_(shown) {}
  void ShowMessage(const std::string& text) override { shown_.messages.push_back(text); }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    shown_.errors.push_back(text);
    shown_.captions.push_back(caption);
  }
  void CloseMainWindow() override { shown_.closed = true; }

private:
  Shown& shown_;
};

// The run works in the current directory, as in the game.
Shown RunIn(const std::string& folder) {
  std::string back = std::filesystem::current_path().string();
  Shown shown;
  if (chdir(folder.c_str()) != 0) {
    ADD_FAILURE() << "cannot enter " << folder;
    return shown;
  }
  RecordingHost host(shown);
  RandomizationRun(host, Seed);
  if (chdir(back.c_str()) != 0)
    ADD_FAILURE() << "cannot return to " << back;
  return shown;
}

bool NamesADataFile(const std::string& text) {
  for (DataFile file : AllDataFiles)
    if (text.find(FileName(file)) != std::string::npos)
      return true;
  return false;
}

// The path the nth operation of a kind is about, where the run's steps fix the order: the data
// files are opened, and the temporary files cleared, created and renamed, in the run's order.
std::optional<std::string> Subject(FileOp op, std::uint64_t nth) {
  if (nth < 1 || nth > 3)
    return std::nullopt;
  DataFile file = AllDataFiles[nth - 1];
  switch (op) {
  case FileOp::Open:
    return RelativePath(file);
  case FileOp::Create:
  case FileOp::Delete:
  case FileOp::Rename:
    return TemporaryPath(file);
  default:
    return std::nullopt;
  }
}

void Sweep(const GameFiles& old_files, const char* game) {

  GameFiles new_files;
  faults::Counts counts;
  {
    ScratchFolder folder;
    WriteGame(folder.Path(), old_files);
    faults::Reset();
    Shown clean = RunIn(folder.Path());
    counts = faults::Performed();
    ASSERT_TRUE(clean.closed && clean.errors.empty()) << "the clean run failed";
    for (DataFile file : AllDataFiles)
      new_files[file] = ReadDataFile(folder.Path(), file).value_or("");
    ASSERT_NE(new_files, old_files);
  }

  std::uint64_t fault_points = 0;
  for (int kind = 0; kind < platform::FileOpCount; ++kind) {
    auto op = static_cast<FileOp>(kind);
    for (std::uint64_t nth = 1; nth <= counts[op]; ++nth) {
      SCOPED_TRACE(std::string(platform::FileOpName(op)) + " number " + std::to_string(nth));
      ++fault_points;
      ScratchFolder folder;
      WriteGame(folder.Path(), old_files);
      faults::Reset();
      faults::FailNth(op, nth);
      Shown failed = RunIn(folder.Path());
      faults::Reset();

      EXPECT_TRUE(EachFileOldOrNew(folder.Path(), old_files, new_files));
      ASSERT_EQ(failed.errors.size(), 1u) << "the failure was not reported";
      EXPECT_EQ(failed.captions[0], "Error");
      EXPECT_TRUE(NamesADataFile(failed.errors[0])) << failed.errors[0];
      if (std::optional<std::string> subject = Subject(op, nth)) {
        EXPECT_NE(failed.errors[0].find(*subject), std::string::npos) << failed.errors[0];
      }

      std::vector<std::string> kept_temporaries;
      bool any_replaced = false;
      for (DataFile file : AllDataFiles) {
        bool replaced = ReadDataFile(folder.Path(), file) == new_files[file];
        any_replaced = any_replaced || replaced;
        std::string temporary = folder.Path() + "/" + TemporaryPath(file);
        if (std::filesystem::exists(temporary)) {
          kept_temporaries.push_back(TemporaryPath(file));
          // Appended, not "~" + name: g++ 12 at -O3 warns of a false overlap (-Wrestrict).
          std::string kept_name = "~";
          kept_name += FileName(file);
          EXPECT_NE(failed.errors[0].find(kept_name), std::string::npos)
              << "the box does not say that a file was kept: " << failed.errors[0];
          EXPECT_FALSE(replaced) << "a temporary file kept beside its replaced data file";
          EXPECT_EQ(ReadWholeFile(temporary), new_files[file]) << "a kept file is not complete";
        }
      }
      EXPECT_EQ(StrayFiles(folder.Path()), kept_temporaries);
      if (!any_replaced) {
        EXPECT_TRUE(kept_temporaries.empty()) << "a run that replaced nothing left files";
      }

      Shown again = RunIn(folder.Path());
      EXPECT_TRUE(again.closed && again.errors.empty()) << "the run after the fault failed";
      EXPECT_TRUE(GameHolds(folder.Path(), new_files));
      EXPECT_EQ(StrayFiles(folder.Path()), std::vector<std::string>{});
    }
  }
  std::cout << "fault sweep of " << game << ": " << fault_points << " fault points:";
  for (int kind = 0; kind < platform::FileOpCount; ++kind)
    std::cout << " " << platform::FileOpName(static_cast<FileOp>(kind)) << " "
              << counts[static_cast<FileOp>(kind)];
  std::cout << "\n";
  ::testing::Test::RecordProperty("fault_points", static_cast<int>(fault_points));
  EXPECT_GT(counts[FileOp::Rename], 0u);
}

TEST(FaultSweep, EveryFailedOperationOnTheSampleGameKeepsEachFileOldOrNewAndIsReported) {
  const GameFiles sample = SampleGame();
  ASSERT_FALSE(sample[DataFile::Civilisation].empty()) << "no sample game";
  Sweep(sample, "the sample game");
}

// The sample's files fit in one block of the file layer each; here reads and writes also fail
// in the middle of a file, after earlier blocks went through.
TEST(FaultSweep, EveryFailedOperationInTheMiddleOfLargeFilesKeepsEachFileOldOrNewAndIsReported) {
  Sweep(SyntheticGame(400, 300 << 10), "a game of several blocks a file");
}

} // namespace
} // namespace reliability
