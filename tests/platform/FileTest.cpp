#include "platform/File.h"

#include "platform/FileFaults.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using platform::FileOp;

// Bytes that show where each came from: a misplaced or repeated block changes them.
std::string Numbered(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i)
    bytes += std::to_string(i) + ',';
  bytes.resize(size);
  return bytes;
}

class FileTest : public ::testing::Test {
protected:
  void SetUp() override { platform::faults::Reset(); }
  void TearDown() override { platform::faults::Reset(); }
  std::uint64_t Count(FileOp op) const { return platform::faults::Performed()[op]; }

  ScratchFolder folder_;
};

// From the start of the file and from a position off every block boundary.
TEST_F(FileTest, WritesInPiecesOfEverySizeArriveInOrder) {
  const std::string bytes = Numbered(600 * 1024);
  const std::string path = folder_ / "out.txt";
  for (std::size_t offset : {0u, 1000u}) {
    platform::FileHandle file = platform::FileCreate(path, nullptr);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Seek(static_cast<std::int64_t>(offset), 0), static_cast<std::int64_t>(offset));
    // Tiny, medium, block-sized and huge pieces, in a mix that crosses every threshold.
    const std::size_t pieces[] = {1, 7, 4000, 40 * 1024, 1, 64 * 1024, 100, 200 * 1024, 3};
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
      const std::size_t size = std::min(pieces[i % std::size(pieces)], bytes.size() - at);
      ASSERT_EQ(file->Write(bytes.data() + at, static_cast<std::int64_t>(size)),
                static_cast<std::int64_t>(size));
      at += size;
      ASSERT_EQ(file->Tell(), static_cast<std::int64_t>(offset + at));
    }
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(ScratchFolder::Contents(path), std::string(offset, '\0') + bytes);
  }
}

TEST_F(FileTest, SmallWritesReachTheSystemOnlyWhenFlushed) {
  const std::string path = folder_ / "out.txt";
  platform::FileHandle file = platform::FileCreate(path, nullptr);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(file->Write("line\r\n"), 6);
  EXPECT_EQ(Count(FileOp::Write), 0u);
  EXPECT_EQ(ScratchFolder::Contents(path), "");
  EXPECT_TRUE(file->Flush());
  EXPECT_EQ(Count(FileOp::Write), 1u);
  EXPECT_EQ(ScratchFolder::Contents(path).size(), 6000u);
}

TEST_F(FileTest, ClosingByDestructionKeepsWhatWasWritten) {
  const std::string path = folder_ / "out.txt";
  platform::FileCreate(path, nullptr)->Write("kept");
  EXPECT_EQ(ScratchFolder::Contents(path), "kept");
}

TEST_F(FileTest, ReadsInPiecesOfEverySizeDeliverEveryByteOnce) {
  const std::string bytes = Numbered(700 * 1024 + 13);
  platform::FileHandle file = platform::FileOpen(folder_.Put("in.txt", bytes), 0, nullptr);
  ASSERT_NE(file, nullptr);
  const std::size_t pieces[] = {1, 3, 65536, 5000, 300 * 1024, 70000, 2};
  std::string read;
  std::string piece;
  for (std::size_t i = 0;; ++i) {
    piece.resize(pieces[i % std::size(pieces)]);
    const std::int64_t got = file->Read(piece.data(), static_cast<std::int64_t>(piece.size()));
    ASSERT_GE(got, 0);
    if (got == 0)
      break;
    read.append(piece, 0, static_cast<std::size_t>(got));
    ASSERT_EQ(file->Tell(), static_cast<std::int64_t>(read.size()));
  }
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(file->Read(piece.data(), 1), 0);
  EXPECT_FALSE(file->Error().has_value());
}

TEST_F(FileTest, SeekInsideTheReadAheadReadsNothingAgain) {
  const std::string bytes = Numbered(300 * 1024);
  platform::FileHandle file = platform::FileOpen(folder_.Put("in.txt", bytes), 0, nullptr);
  const std::string_view block = file->Buffered();
  ASSERT_GT(block.size(), 1000u);
  file->Advance(500);
  EXPECT_EQ(file->Seek(0, 1), 500); // a position query
  EXPECT_EQ(file->Seek(100, 0), 100);
  EXPECT_EQ(file->Seek(-50, 1), 50);
  EXPECT_EQ(file->Buffered().substr(0, 10), bytes.substr(50, 10));
  EXPECT_EQ(Count(FileOp::Read), 1u);
  EXPECT_EQ(Count(FileOp::Seek), 0u);

  // Outside it, the read-ahead is dropped and the system moves.
  EXPECT_EQ(file->Seek(250 * 1024, 0), 250 * 1024);
  EXPECT_EQ(Count(FileOp::Seek), 1u);
  EXPECT_EQ(file->Buffered().substr(0, 10), bytes.substr(250 * 1024, 10));
  EXPECT_EQ(file->Seek(0, 2), static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(file->Buffered(), "");
  EXPECT_EQ(file->Seek(-10, 2), static_cast<std::int64_t>(bytes.size() - 10));
  EXPECT_EQ(file->Buffered(), bytes.substr(bytes.size() - 10));
}

TEST_F(FileTest, BufferedKeepsWhatIsLeftWhenAskedForMore) {
  const std::string bytes = Numbered(400 * 1024);
  platform::FileHandle file = platform::FileOpen(folder_.Put("in.txt", bytes), 0, nullptr);
  const std::size_t first = file->Buffered().size();
  file->Advance(first - 3);
  // Three bytes are left; asking for ten keeps them and reads on behind them.
  const std::string_view more = file->Buffered(10);
  ASSERT_GE(more.size(), 10u);
  EXPECT_EQ(more.substr(0, 10), bytes.substr(first - 3, 10));
  EXPECT_EQ(file->Tell(), static_cast<std::int64_t>(first - 3));
  // Far more than a block: still whole.
  const std::string_view large = file->Buffered(150 * 1024);
  ASSERT_GE(large.size(), 150u * 1024);
  EXPECT_EQ(large.substr(0, 150 * 1024), bytes.substr(first - 3, 150 * 1024));
  // Near the end, fewer come back: that is the end of the file, not a failure.
  file->Seek(-5, 2);
  EXPECT_EQ(file->Buffered(10), bytes.substr(bytes.size() - 5));
  EXPECT_FALSE(file->Error().has_value());
}

TEST_F(FileTest, ReadingBackAndWritingAtTheLogicalPosition) {
  const std::string path = folder_ / "both.txt";
  platform::FileHandle file = platform::FileCreate(path, nullptr);
  ASSERT_EQ(file->Write("0123456789"), 10);
  // Reading after writing sees the written bytes.
  ASSERT_EQ(file->Seek(2, 0), 2);
  char two[2];
  ASSERT_EQ(file->Read(two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "23");
  // Writing after reading lands at the logical position, not behind the read-ahead.
  ASSERT_EQ(file->Write("ab"), 2);
  EXPECT_EQ(file->Tell(), 6);
  ASSERT_EQ(file->Read(two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "67");
  ASSERT_TRUE(file->Close());
  EXPECT_EQ(ScratchFolder::Contents(path), "0123ab6789");
}

TEST_F(FileTest, OpeningAMissingFileSaysWhatAndWhy) {
  const std::string path = folder_ / "missing.txt";
  platform::FileError error;
  EXPECT_EQ(platform::FileOpen(path, 0, &error), nullptr);
  EXPECT_EQ(error.operation, FileOp::Open);
  EXPECT_EQ(error.path, path);
  EXPECT_NE(error.code, 0);
  EXPECT_FALSE(error.reason.empty());
  EXPECT_FALSE(error.AccessDenied());
  EXPECT_EQ(error.Describe(), "Could not open '" + path + "': " + error.reason);
  // No error to fill in is fine too.
  EXPECT_EQ(platform::FileOpen(path, 0, nullptr), nullptr);
}

TEST_F(FileTest, CreateEmptiesAnExistingFile) {
  const std::string path = folder_.Put("old.txt", "old contents");
  platform::FileHandle file = platform::FileCreate(path, nullptr);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Close());
  EXPECT_EQ(ScratchFolder::Contents(path), "");
}

TEST_F(FileTest, ExclusiveCreateRefusesAnythingAtThePath) {
  const std::string path = folder_.Put("taken.txt", "theirs");
  platform::FileError error;
  EXPECT_EQ(platform::FileCreate(path, &error, platform::CreateMode::Exclusive), nullptr);
  EXPECT_EQ(error.operation, FileOp::Create);
  EXPECT_EQ(ScratchFolder::Contents(path), "theirs");

  const std::string fresh = folder_ / "fresh.txt";
  platform::FileHandle file = platform::FileCreate(fresh, &error, platform::CreateMode::Exclusive);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Close());
  EXPECT_TRUE(platform::FileExists(fresh));
}

// A link planted at the path must not send our bytes to the file it points at, nor create
// the file a dangling link names.
TEST_F(FileTest, CreateNeverFollowsALink) {
  const std::string victim = folder_.Put("victim.txt", "precious");
  const std::string link = folder_ / "link.txt";
  const std::string dangling = folder_ / "dangling.txt";
  std::error_code no_links;
  std::filesystem::create_symlink(victim, link, no_links);
  if (no_links)
    GTEST_SKIP() << "no symbolic links here: " << no_links.message();
  std::filesystem::create_symlink(folder_ / "nowhere.txt", dangling);

  for (auto mode : {platform::CreateMode::Truncate, platform::CreateMode::Exclusive}) {
    platform::FileError error;
    EXPECT_EQ(platform::FileCreate(link, &error, mode), nullptr);
    EXPECT_EQ(error.operation, FileOp::Create);
    EXPECT_EQ(platform::FileCreate(dangling, &error, mode), nullptr);
  }
  EXPECT_EQ(ScratchFolder::Contents(victim), "precious");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "nowhere.txt"));
}

TEST_F(FileTest, FileExistsOnlyForRegularFiles) {
  EXPECT_TRUE(platform::FileExists(folder_.Put("here.txt", "")));
  EXPECT_FALSE(platform::FileExists(folder_ / "missing.txt"));
  EXPECT_FALSE(platform::FileExists(folder_.Folder()));
}

TEST_F(FileTest, RenameReplacesTheTargetAtomically) {
  const std::string from = folder_.Put("~data.txt", "new");
  const std::string to = folder_.Put("data.txt", "old");
  platform::FileError error;
  ASSERT_TRUE(platform::RenameFile(from, to, &error)) << error.Describe();
  EXPECT_EQ(ScratchFolder::Contents(to), "new");
  EXPECT_FALSE(platform::FileExists(from));

  EXPECT_FALSE(platform::RenameFile(from, to, &error));
  EXPECT_EQ(error.operation, FileOp::Rename);
  EXPECT_EQ(error.path, from);
  EXPECT_EQ(error.target, to);
  EXPECT_EQ(error.Describe(), "Could not rename '" + from + "' to '" + to + "': " + error.reason);
  EXPECT_EQ(ScratchFolder::Contents(to), "new");
}

TEST_F(FileTest, DeleteRemovesAndMayAcceptAMissingFile) {
  const std::string path = folder_.Put("gone.txt", "x");
  platform::FileError error;
  EXPECT_TRUE(platform::DeleteFile(path, &error));
  EXPECT_FALSE(platform::FileExists(path));
  EXPECT_FALSE(platform::DeleteFile(path, &error));
  EXPECT_EQ(error.operation, FileOp::Delete);
  EXPECT_FALSE(error.reason.empty());
  EXPECT_TRUE(platform::DeleteFile(path, &error, /*missing_ok=*/true));
}

TEST_F(FileTest, SyncWritesThroughAndSyncFolderSucceeds) {
  const std::string path = folder_ / "synced.txt";
  platform::FileHandle file = platform::FileCreate(path, nullptr);
  ASSERT_EQ(file->Write("data"), 4);
  EXPECT_TRUE(file->Sync());
  EXPECT_EQ(ScratchFolder::Contents(path), "data");
  platform::FileError error;
  EXPECT_TRUE(platform::SyncFolder(folder_.Folder(), &error)) << error.Describe();
  EXPECT_FALSE(platform::SyncFolder(folder_ / "no-folder", &error));
  EXPECT_EQ(error.operation, FileOp::Sync);
}

TEST_F(FileTest, AClosedHandleDoesNothing) {
  platform::FileHandle file = platform::FileOpen(folder_.Put("in.txt", "abc"), 0, nullptr);
  ASSERT_TRUE(file->Close());
  const auto before = platform::faults::Performed().Total();
  char byte;
  EXPECT_EQ(file->Tell(), -1);
  EXPECT_EQ(file->Read(&byte, 1), -1);
  EXPECT_EQ(file->Write("x"), -1);
  EXPECT_EQ(file->Seek(0, 0), -1);
  EXPECT_EQ(file->Buffered(), "");
  EXPECT_TRUE(file->Close()); // closing twice is harmless
  EXPECT_EQ(platform::faults::Performed().Total(), before);
}

TEST_F(FileTest, SeekToANegativePositionFailsAndIsRecorded) {
  platform::FileHandle file = platform::FileOpen(folder_.Put("in.txt", "abc"), 0, nullptr);
  EXPECT_EQ(file->Seek(-1, 0), -1);
  ASSERT_TRUE(file->Error().has_value());
  EXPECT_EQ(file->Error()->operation, FileOp::Seek);
  EXPECT_FALSE(file->Close());
}

} // namespace
