// What the Windows half of the file services adds to the shared tests in tests/platform:
// Windows' own error codes and texts, files that another program holds, and its paths.

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/ScratchFolder.h"
#include "platform/win32/WindowsApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

class Win32FileTest : public ::testing::Test {
protected:
  ScratchFolder folder_;
};

// A file held by another program, as the game holds its files while it runs.
class HeldOpen {
public:
  HeldOpen(const std::string& path, DWORD share)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
  HANDLE handle_;
};

TEST_F(Win32FileTest, ReasonsAreTheSystemsOwnSentencesWithoutTheirEnd) {
  struct Case {
    std::string path;
    DWORD code;
  };
  for (const Case& each : {Case{folder_ / "missing.txt", ERROR_FILE_NOT_FOUND},
                           Case{folder_ / "no-folder\\missing.txt", ERROR_PATH_NOT_FOUND}}) {
    platform::FileError error;
    EXPECT_EQ(platform::FileOpen(each.path, 0, &error), nullptr);
    EXPECT_EQ(error.code, static_cast<int>(each.code)) << each.path;
    EXPECT_FALSE(error.AccessDenied());
    ASSERT_FALSE(error.reason.empty());
    EXPECT_EQ(error.reason.find("Windows error"), std::string::npos) << error.reason;
    const char last = error.reason.back();
    EXPECT_TRUE(last != '.' && last != '\n' && last != '\r' && last != ' ') << error.reason;
    EXPECT_EQ(error.Describe(), "Could not open '" + each.path + "': " + error.reason);
    // Both mean that there is nothing to remove.
    EXPECT_TRUE(platform::DeleteFile(each.path, &error, /*missing_ok=*/true)) << each.path;
  }
}

TEST_F(Win32FileTest, AFileAnotherProgramHoldsIsNoQuestionOfRights) {
  const std::string held = folder_.Put("held.txt", "the game's");
  const std::string fresh = folder_.Put("fresh.txt", "ours");
  HeldOpen game(held, 0);
  ASSERT_TRUE(game.Held());

  platform::FileError error;
  EXPECT_EQ(platform::FileOpen(held, 0, &error), nullptr);
  EXPECT_EQ(error.code, ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(error.AccessDenied()) << "moving the folder or other rights would not help";

  EXPECT_FALSE(platform::RenameFile(fresh, held, &error));
  EXPECT_FALSE(platform::DeleteFile(held, &error));
  EXPECT_TRUE(platform::FileExists(fresh));
  EXPECT_TRUE(platform::FileExists(held));
}

TEST_F(Win32FileTest, ReadingSharesTheFileAsTheClassLibraryDoes) {
  const std::string path = folder_.Put("data.txt", "bytes");
  platform::FileHandle ours = platform::FileOpen(path, 0, nullptr);
  ASSERT_NE(ours, nullptr);
  // Another reader, or a writer that lets others read and write, still gets in.
  HeldOpen other(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_TRUE(other.Held());
  char bytes[8] = {};
  EXPECT_EQ(ours->Read(bytes, sizeof bytes), 5);
}

TEST_F(Win32FileTest, BackslashesAndSlashesBothSeparate) {
  ASSERT_TRUE(CreateDirectoryA((folder_ / "ctp2_data").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((folder_ / "ctp2_data\\default").c_str(), nullptr));
  EXPECT_EQ(platform::PathSeparator, '\\');
  const std::string path =
      platform::JoinPath({folder_.Folder(), "ctp2_data", "default", "civilisation.txt"});
  EXPECT_NE(path.find("ctp2_data\\default\\civilisation.txt"), std::string::npos) << path;

  platform::FileHandle created = platform::FileCreate(path, nullptr);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Write("CR LF\r\n"), 7);
  EXPECT_TRUE(created->Close());

  std::string slashed = path;
  for (char& c : slashed) {
    if (c == '\\') {
      c = '/';
    }
  }
  EXPECT_TRUE(platform::FileExists(slashed));
  EXPECT_FALSE(platform::FileExists(platform::FolderOf(path))) << "a folder is no file";
  EXPECT_EQ(ScratchFolder::Contents(path), "CR LF\r\n") << "no text-mode translation";
}

TEST_F(Win32FileTest, PositionsPastFourGibibytes) {
  platform::FileHandle file = platform::FileCreate(folder_ / "sparse.bin", nullptr);
  ASSERT_NE(file, nullptr);
  constexpr std::int64_t beyond = (std::int64_t{5} << 30) + 3;
  EXPECT_EQ(file->Seek(beyond, 0), beyond);
  EXPECT_EQ(file->Tell(), beyond);
  EXPECT_EQ(file->Seek(-beyond, 1), 0);
}

} // namespace
