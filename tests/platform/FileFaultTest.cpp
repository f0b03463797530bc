#include "platform/FileFaults.h"

#include "platform/File.h"
#include "platform/ScratchFolder.h"
#include "platform/SystemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::FileError;
using platform::FileOp;
namespace faults = platform::faults;

class FileFaultTest : public ::testing::Test {
protected:
  void SetUp() override { faults::Reset(); }
  void TearDown() override { faults::Reset(); }

  ScratchFolder folder_;
};

struct Scenario {
  FileOp op;
  // The steps assert which of their calls fail once the first operation of kind op fails.
  // Performs one operation of kind op, the first of its kind, and returns the error it met.
  std::function<std::optional<FileError>(const ScratchFolder&)> run;
  // Checks that the failed operation left no trace of success.
  std::function<void(const ScratchFolder&)> check;

  friend void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << platform::FileOpName(scenario.op);
  }
};

std::optional<FileError> Returned(bool ok, const FileError& error) {
  return ok ? std::nullopt : std::optional<FileError>(error);
}

const Scenario Scenarios[] = {
    {FileOp::Open,
     [](const ScratchFolder& f) {
       FileError error;
       return Returned(platform::FileOpen(f.Put("a.txt", "x"), 0, &error) != nullptr, error);
     },
     [](const ScratchFolder&) {}},
    {FileOp::Create,
     [](const ScratchFolder& f) {
       FileError error;
       return Returned(platform::FileCreate(f / "new.txt", &error) != nullptr, error);
     },
     [](const ScratchFolder& f) { EXPECT_FALSE(platform::FileExists(f / "new.txt")); }},
    {FileOp::Read,
     [](const ScratchFolder& f) {
       auto file = platform::FileOpen(f.Put("a.txt", "abc"), 0, nullptr);
       char bytes[3];
       EXPECT_EQ(file->Read(bytes, 3), -1);
       return file->Error();
     },
     [](const ScratchFolder&) {}},
    {FileOp::Seek,
     [](const ScratchFolder& f) {
       auto file = platform::FileOpen(f.Put("a.txt", "abc"), 0, nullptr);
       EXPECT_EQ(file->Seek(2, 0), -1);
       EXPECT_EQ(file->Tell(), 0);
       return file->Error();
     },
     [](const ScratchFolder&) {}},
    {FileOp::Write,
     [](const ScratchFolder& f) {
       auto file = platform::FileCreate(f / "out.txt", nullptr);
       EXPECT_EQ(file->Write("abc"), 3); // gathered, not yet written
       EXPECT_FALSE(file->Flush());
       EXPECT_EQ(file->Write("more"), -1); // a failed handle stays failed
       EXPECT_FALSE(file->Close());
       return file->Error();
     },
     [](const ScratchFolder& f) { EXPECT_EQ(ScratchFolder::Contents(f / "out.txt"), ""); }},
    {FileOp::Sync,
     [](const ScratchFolder& f) {
       auto file = platform::FileCreate(f / "out.txt", nullptr);
       EXPECT_EQ(file->Write("abc"), 3);
       EXPECT_FALSE(file->Sync());
       EXPECT_FALSE(file->Close());
       return file->Error();
     },
     [](const ScratchFolder&) {}},
    {FileOp::Close,
     [](const ScratchFolder& f) {
       auto file = platform::FileCreate(f / "out.txt", nullptr);
       EXPECT_FALSE(file->Close());
       EXPECT_FALSE(file->IsOpen()); // released all the same
       return file->Error();
     },
     [](const ScratchFolder&) {}},
    {FileOp::Rename,
     [](const ScratchFolder& f) {
       FileError error;
       return Returned(
           platform::RenameFile(f.Put("from.txt", "new"), f.Put("to.txt", "old"), &error), error);
     },
     [](const ScratchFolder& f) {
       EXPECT_EQ(ScratchFolder::Contents(f / "to.txt"), "old");
       EXPECT_TRUE(platform::FileExists(f / "from.txt"));
     }},
    {FileOp::Delete,
     [](const ScratchFolder& f) {
       FileError error;
       // A fault is no missing file, even where a missing one would do.
       return Returned(platform::DeleteFile(f.Put("a.txt", "x"), &error, true), error);
     },
     [](const ScratchFolder& f) { EXPECT_TRUE(platform::FileExists(f / "a.txt")); }},
};

class FileFaultKindTest : public FileFaultTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(FileFaultKindTest, FailsWithThePlatformsOwnError) {
  const Scenario& scenario = GetParam();
  faults::FailNth(scenario.op, 1);
  const std::optional<FileError> error = scenario.run(folder_);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->operation, scenario.op);
  const int code = platform::sys::FaultCode(scenario.op);
  EXPECT_EQ(error->code, code);
  EXPECT_EQ(error->reason, platform::sys::ErrorText(code));
  EXPECT_FALSE(error->reason.empty());
  EXPECT_EQ(error->AccessDenied(), platform::sys::IsAccessDenied(code));
  EXPECT_NE(error->Describe().find(error->path), std::string::npos);
  EXPECT_NE(error->Describe().find(error->reason), std::string::npos);
  scenario.check(folder_);
  EXPECT_EQ(faults::Performed()[scenario.op], 1u);
}

std::string OpName(const ::testing::TestParamInfo<Scenario>& info) {
  return platform::FileOpName(info.param.op);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FileFaultKindTest, ::testing::ValuesIn(Scenarios), OpName);

TEST_F(FileFaultTest, CountsEveryOperationOnTheSystem) {
  const std::string path = folder_ / "out.txt";
  auto file = platform::FileCreate(path, nullptr);
  file->Write(std::string(100 * 1024, 'x'));
  file->Write("tail");
  ASSERT_TRUE(file->Sync());
  ASSERT_TRUE(file->Close());
  ASSERT_TRUE(platform::RenameFile(path, folder_ / "renamed.txt", nullptr));
  ASSERT_TRUE(platform::DeleteFile(folder_ / "renamed.txt", nullptr));
  const faults::Counts counts = faults::Performed();
  EXPECT_EQ(counts[FileOp::Create], 1u);
  EXPECT_EQ(counts[FileOp::Write], 2u);
  EXPECT_EQ(counts[FileOp::Sync], 1u);
  EXPECT_EQ(counts[FileOp::Close], 1u);
  EXPECT_EQ(counts[FileOp::Rename], 1u);
  EXPECT_EQ(counts[FileOp::Delete], 1u);
  EXPECT_EQ(counts.Total(), 7u);
  faults::Reset();
  EXPECT_EQ(faults::Performed().Total(), 0u);
}

TEST_F(FileFaultTest, TheNthOperationFailsAndOnlyIt) {
  const std::string path = folder_.Put("in.txt", std::string(400 * 1024, 'r'));
  auto file = platform::FileOpen(path, 0, nullptr);
  faults::FailNth(FileOp::Read, 3);
  std::string block(64 * 1024, '\0');
  EXPECT_EQ(file->Read(block.data(), 64 * 1024), 64 * 1024);
  EXPECT_EQ(file->Read(block.data(), 64 * 1024), 64 * 1024);
  EXPECT_FALSE(file->Error().has_value());
  EXPECT_EQ(file->Read(block.data(), 64 * 1024), -1);
  EXPECT_EQ(file->Error()->operation, FileOp::Read);
  // Another handle is not affected: the fault struck once.
  auto other = platform::FileOpen(path, 0, nullptr);
  EXPECT_EQ(other->Read(block.data(), 64 * 1024), 64 * 1024);
}

TEST_F(FileFaultTest, DisarmingAndRearming) {
  faults::FailNth(FileOp::Open, 1);
  faults::FailNth(FileOp::Open, 0);
  const std::string path = folder_.Put("in.txt", "x");
  EXPECT_NE(platform::FileOpen(path, 0, nullptr), nullptr);
  faults::FailNth(FileOp::Open, 1);
  faults::FailNth(FileOp::Create, 1); // replaces the armed open
  EXPECT_NE(platform::FileOpen(path, 0, nullptr), nullptr);
  EXPECT_EQ(platform::FileCreate(folder_ / "out.txt", nullptr), nullptr);
  faults::FailNth(FileOp::Open, 1);
  faults::Reset();
  EXPECT_NE(platform::FileOpen(path, 0, nullptr), nullptr);
}

TEST_F(FileFaultTest, FurtherFaultsStrikeBesideTheFirstEachOnce) {
  const std::string path = folder_.Put("in.txt", "x");
  faults::FailNth(FileOp::Open, 2);
  faults::AlsoFailNth(FileOp::Create, 1);
  faults::AlsoFailNth(FileOp::Open, 3);
  EXPECT_NE(platform::FileOpen(path, 0, nullptr), nullptr);
  EXPECT_EQ(platform::FileOpen(path, 0, nullptr), nullptr);
  EXPECT_EQ(platform::FileOpen(path, 0, nullptr), nullptr);
  EXPECT_NE(platform::FileOpen(path, 0, nullptr), nullptr);
  EXPECT_EQ(platform::FileCreate(folder_ / "out.txt", nullptr), nullptr);
  EXPECT_NE(platform::FileCreate(folder_ / "out.txt", nullptr), nullptr);
  faults::AlsoFailNth(FileOp::Open, 1);
  faults::Reset(); // disarms the further faults too
  EXPECT_NE(platform::FileOpen(path, 0, nullptr), nullptr);
}

// Every operation on the system is written down in order with its paths, a failed one too;
// a SyncFolder as a Sync of the folder, on every system.
TEST_F(FileFaultTest, TheJournalWritesDownEachOperationWithItsPaths) {
  const std::string from = folder_ / "new.txt";
  const std::string to = folder_.Put("data.txt", "old");
  const auto work = [&] {
    auto file = platform::FileCreate(from, nullptr);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Write("abc"), 3);
    ASSERT_TRUE(file->Sync());
    ASSERT_TRUE(file->Close());
    ASSERT_TRUE(platform::RenameFile(from, to, nullptr));
    ASSERT_TRUE(platform::SyncFolder(folder_.Folder(), nullptr));
    auto again = platform::FileOpen(to, 0, nullptr);
    ASSERT_NE(again, nullptr);
    char bytes[3];
    ASSERT_EQ(again->Read(bytes, 3), 3);
    ASSERT_EQ(again->Seek(0, 2), 3);
    ASSERT_TRUE(again->Close());
    faults::FailNth(FileOp::Delete, 1);
    ASSERT_FALSE(platform::DeleteFile(to, nullptr));
    ASSERT_TRUE(platform::DeleteFile(to, nullptr));
    EXPECT_FALSE(platform::FileExists(to));
  };

  work();
  EXPECT_TRUE(faults::Journal().empty()) << "written down without being asked";

  faults::Reset();
  folder_.Put("data.txt", "old");
  faults::StartJournal();
  work();
  using Op = faults::Operation;
  const std::vector<Op> expected = {
      {FileOp::Create, from, ""}, {FileOp::Write, from, ""},  {FileOp::Sync, from, ""},
      {FileOp::Close, from, ""},  {FileOp::Rename, from, to}, {FileOp::Sync, folder_.Folder(), ""},
      {FileOp::Open, to, ""},     {FileOp::Read, to, ""},     {FileOp::Seek, to, ""},
      {FileOp::Close, to, ""},    {FileOp::Delete, to, ""},   {FileOp::Delete, to, ""},
  };
  const std::vector<Op> journal = faults::Journal();
  ASSERT_EQ(journal.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(journal[i], expected[i])
        << "entry " << i << ": " << platform::FileOpName(journal[i].op) << " '" << journal[i].path
        << "' '" << journal[i].target << "'";
  }
  // The journal and the counts see the same operations.
  const faults::Counts counts = faults::Performed();
  for (int op = 0; op < platform::FileOpCount; ++op) {
    const auto kind = static_cast<FileOp>(op);
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [&](const Op& entry) { return entry.op == kind; }),
              static_cast<std::ptrdiff_t>(counts[kind]))
        << platform::FileOpName(kind);
  }

  // Reset empties the journal and stops it.
  faults::Reset();
  EXPECT_TRUE(faults::Journal().empty());
  EXPECT_FALSE(platform::FileOpen(to, 0, nullptr));
  EXPECT_TRUE(faults::Journal().empty());
  EXPECT_EQ(faults::Performed()[FileOp::Open], 1u);
}

// Fail each write of a long output in turn: a lost write is always reported by the time the
// handle is closed, and what did reach the file is a true beginning of the output.
TEST_F(FileFaultTest, EveryLostWriteIsReportedByClose) {
  std::string output;
  for (int line = 0; line < 20000; ++line)
    output += "line " + std::to_string(line) + "\r\n";
  const std::string path = folder_ / "out.txt";
  for (std::uint64_t nth = 1;; ++nth) {
    faults::Reset();
    faults::FailNth(FileOp::Write, nth);
    auto file = platform::FileCreate(path, nullptr);
    for (std::size_t at = 0; at < output.size(); at += 1000)
      file->Write(std::string_view(output).substr(at, 1000));
    const bool closed = file->Close();
    const std::string written = ScratchFolder::Contents(path);
    if (faults::Performed()[FileOp::Write] < nth) {
      EXPECT_TRUE(closed);
      EXPECT_EQ(written, output);
      EXPECT_GT(nth, 2u);
      break;
    }
    EXPECT_FALSE(closed) << "write " << nth;
    ASSERT_TRUE(file->Error().has_value());
    EXPECT_EQ(file->Error()->operation, FileOp::Write);
    EXPECT_LT(written.size(), output.size());
    EXPECT_EQ(written, output.substr(0, written.size()));
  }
}

} // namespace
