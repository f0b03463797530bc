// What the Windows half of the file services adds to the shared tests in tests/platform:
// Windows' own error codes and texts, files that another program holds (found before a
// replace, and waited for a moment when met during one), and its paths.

#include "HeldOpen.h"
#include "Locale.h"

#include "platform/File.h"
#include "platform/FileFaults.h"
#include "platform/Path.h"
#include "platform/ScratchFolder.h"
#include "platform/win32/Attributes.h"
#include "platform/win32/Wide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace {

using platform::Cause;
using platform::Fault;
using platform::FileOp;
namespace faults = platform::faults;

class Win32FileTest : public ::testing::Test {
protected:
  // Retries of refused operations then only count their pauses, and no test waits.
  void SetUp() override { faults::Reset(); }
  void TearDown() override { faults::Reset(); }

  ScratchFolder folder_;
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

// The program's UTF-8 and the system's UTF-16, both ways: letters of every plane, those beyond
// the first as two UTF-16 units, and bytes that are no UTF-8 shown as the replacement character.
TEST(Win32Text, UTF8AndTheSystemsUTF16) {
  const struct {
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"", L""},
      {"civilisation.txt", L"civilisation.txt"},
      {"Spiele f\xC3\xBCr Strategen", L"Spiele f\u00FCr Strategen"},
      {"\xD0\xAF\xD0\xB4 \xCE\xA9 \xE6\xB8\xB8\xE6\x88\x8F", L"\u042F\u0434 \u03A9 \u6E38\u620F"},
      {"\xF0\xA0\x80\x80\xF0\x9F\x8E\xB2", L"\xD840\xDC00\xD83C\xDFB2"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(platform::win32::Wide(each.utf8), each.utf16) << each.utf8;
    EXPECT_EQ(platform::win32::Utf8(each.utf16), each.utf8) << each.utf8;
  }
  EXPECT_EQ(platform::win32::Wide("Gr\xFC\xDF"), L"Gr\uFFFD\uFFFD");
}

// The tests' folders are named in several scripts, which Wine can give Linux files only in a
// UTF-8 locale.
TEST(Win32Locale, WineNamesFilesInEveryScript) {
  ScratchFolder folder;
  for (const char* name : {"Spiele \xC3\xBC", "\xD0\xAF\xD0\xB4\xD0\xB5\xD1\x80",
                           "\xCE\xA9\xCE\xBC", "\xE6\xB8\xB8\xE6\x88\x8F"}) {
    const std::string path = folder / name;
    EXPECT_TRUE(CreateDirectoryW(platform::win32::Wide(path).c_str(), nullptr))
        << "could not make '" << path << "' (Windows error " << GetLastError() << "). "
        << WineNeedsUtf8;
  }
}

// What a new version of a file asks the system to set: the telling attributes of the file it
// replaces, and FILE_ATTRIBUTE_NORMAL without any, never 0, which leaves a new file's own. (A
// file as made reads back the same either way under Wine: this looks at what is passed.)
TEST(Win32Attributes, ANewVersionAsksForTheTellingOnesOrNormal) {
  const struct {
    DWORD replaced;
    DWORD asked;
  } cases[] = {
      {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
      {0, FILE_ATTRIBUTE_NORMAL},
      {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL},
      {FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_SPARSE_FILE, FILE_ATTRIBUTE_NORMAL},
      {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_ARCHIVE},
      {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_COMPRESSED,
       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(platform::win32::AttributesToKeep(each.replaced), each.asked)
        << "replacing a file with attributes " << std::hex << each.replaced;
  }
}

TEST_F(Win32FileTest, AFileAnotherProgramHoldsIsNoQuestionOfRights) {
  const std::string held = folder_.Put("held.txt", "the game's");
  const std::string fresh = folder_.Put("fresh.txt", "ours");
  HeldOpen game(held, GENERIC_READ | GENERIC_WRITE, 0);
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
  HeldOpen other(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_TRUE(other.Held());
  char bytes[8] = {};
  EXPECT_EQ(ours->Read(bytes, sizeof bytes), 5);
}

TEST_F(Win32FileTest, BackslashesAndSlashesBothSeparate) {
  ASSERT_TRUE(CreateDirectoryW(platform::win32::Wide(folder_ / "ctp2_data").c_str(), nullptr));
  ASSERT_TRUE(
      CreateDirectoryW(platform::win32::Wide(folder_ / "ctp2_data\\default").c_str(), nullptr));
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

// What keeps a file from being replaced is found before anything is: another program holding
// it without letting it be deleted, whatever else it lets others do.
TEST_F(Win32FileTest, AFileHeldWithoutDeleteSharingIsNotReplaceable) {
  const std::string path = folder_.Put("civilisation.txt", "the game's");
  for (const DWORD share :
       {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE("shared " + std::to_string(share));
    HeldOpen held(path, GENERIC_READ, share);
    ASSERT_TRUE(held.Held());
    platform::FileError error;
    EXPECT_FALSE(platform::CheckReplaceable(path, &error));
    EXPECT_EQ(error.cause, platform::Cause::Held) << error.Describe();
    EXPECT_EQ(error.path, path);
    EXPECT_EQ(error.operation, platform::FileOp::Write);
  }
  platform::FileError error;
  HeldOpen scanner(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  EXPECT_TRUE(platform::CheckReplaceable(path, &error)) << "one that lets it go is no obstacle";
}

// A removal, rename or link of a run, and the file its failure is about.
struct Retried {
  FileOp op;
  // Performs it in folder; the file that another program may hold or that may be read-only.
  std::function<bool(const ScratchFolder&, platform::FileError*)> run;
  std::string file;
};

const Retried RetriedOperations[] = {
    {FileOp::Delete,
     [](const ScratchFolder& f, platform::FileError* error) {
       return platform::DeleteFile(f / "file.txt", error);
     },
     "file.txt"},
    {FileOp::Rename,
     [](const ScratchFolder& f, platform::FileError* error) {
       return platform::RenameFile(f.Put("~file.txt", "new"), f / "file.txt", error);
     },
     "file.txt"},
    {FileOp::Link,
     [](const ScratchFolder& f, platform::FileError* error) {
       return platform::LinkFile(f / "file.txt", f / "~old-file.txt", error);
     },
     "file.txt"},
};

// Failed k times by the seam as a scanner or an indexer fails them (a sharing violation, access
// denied): up to twenty tries again, a pause before each, then the cause found by looking.
TEST_F(Win32FileTest, RemovalsRenamesAndLinksWaitForAMomentaryRefusal) {
  for (const Retried& each : RetriedOperations) {
    for (const Fault fault : {Fault::Held, Fault::Denied}) {
      for (const std::uint64_t k : {1, 2, 20, 21}) {
        SCOPED_TRACE(std::string(platform::FileOpName(each.op)) + " failed " + std::to_string(k) +
                     (fault == Fault::Held ? " times, held" : " times, denied"));
        ScratchFolder folder;
        folder.Put(each.file, "old");
        faults::Reset();
        faults::FailNth(each.op, 1, fault, k);
        platform::FileError error;
        const bool done = each.run(folder, &error);
        EXPECT_EQ(faults::Pauses(), std::min<std::uint64_t>(k, 20));
        EXPECT_EQ(faults::Performed()[each.op], std::min<std::uint64_t>(k + 1, 21));
        faults::Reset();
        EXPECT_EQ(done, k <= 20) << error.Describe();
        if (!done) {
          // Nothing holds the file and it is not read-only: what the failure said stands.
          EXPECT_EQ(error.cause, fault == Fault::Held ? Cause::Held : Cause::NoRights)
              << error.Describe();
          EXPECT_EQ(error.operation, each.op);
        }
      }
    }
  }
}

// A refusal that outlasts the retries is told by looking at the file again: held by another
// program (which the box names), marked read-only, or else a lack of rights.
TEST_F(Win32FileTest, ARefusalThatLastsIsToldByLookingAgain) {
  enum class Standing { Held, ReadOnly, Nothing };
  struct Case {
    FileOp op;
    Standing standing;
    Cause cause;
  };
  const Case cases[] = {
      {FileOp::Delete, Standing::Held, Cause::Held},
      {FileOp::Rename, Standing::Held, Cause::Held},
      {FileOp::Link, Standing::Held, Cause::Held},
      {FileOp::Delete, Standing::ReadOnly, Cause::ReadOnly},
      {FileOp::Rename, Standing::ReadOnly, Cause::ReadOnly},
      {FileOp::Delete, Standing::Nothing, Cause::NoRights},
      {FileOp::Rename, Standing::Nothing, Cause::NoRights},
      {FileOp::Link, Standing::Nothing, Cause::NoRights},
  };
  for (const Case& each : cases) {
    const Retried& retried =
        *std::find_if(std::begin(RetriedOperations), std::end(RetriedOperations),
                      [&](const Retried& r) { return r.op == each.op; });
    SCOPED_TRACE(std::string(platform::FileOpName(each.op)) + ", " +
                 (each.standing == Standing::Held       ? "held"
                  : each.standing == Standing::ReadOnly ? "read-only"
                                                        : "neither"));
    ScratchFolder folder;
    const std::string file = folder.Put(retried.file, "old");
    std::optional<HeldOpen> held;
    if (each.standing == Standing::Held)
      held.emplace(file, GENERIC_READ, FILE_SHARE_READ);
    if (each.standing == Standing::ReadOnly) {
      ASSERT_TRUE(SetFileAttributesW(platform::win32::Wide(file).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    faults::Reset();
    faults::FailNth(each.op, 1, Fault::Denied, 21);
    platform::FileError error;
    EXPECT_FALSE(retried.run(folder, &error));
    EXPECT_EQ(faults::Pauses(), 20u);
    // About a second of tries: what a virus scanner or the game's own look at a file takes.
    EXPECT_GE(faults::PausedMilliseconds(), 950u);
    EXPECT_LE(faults::PausedMilliseconds(), 1050u);
    faults::Reset();
    EXPECT_EQ(error.cause, each.cause) << error.Describe();
    if (each.cause != Cause::NoRights) {
      EXPECT_EQ(error.held, file);
    }
    held.reset();
    // For the folder's removal.
    SetFileAttributesW(platform::win32::Wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// The system's own refusals, not the seam's: a program that holds the file and lets go after a
// while, during the retries; and one that keeps it, which the error then names. Removing a
// file held without delete sharing fails with a sharing violation; renaming over a held file
// fails with access denied, also when its holder lets it be deleted. All are waited for.
HeldOpen* letting_go = nullptr;
std::uint64_t tries_until_let_go = 0;
void LetGoAtTheLastTry(FileOp, std::string_view) {
  if (letting_go != nullptr && --tries_until_let_go == 0)
    letting_go->LetGo();
}

TEST_F(Win32FileTest, AProgramThatLetsGoDuringTheRetriesIsWaitedFor) {
  struct Case {
    FileOp op;
    DWORD share; // what the holder lets others do
  };
  for (const Case each :
       {Case{FileOp::Delete, FILE_SHARE_READ},
        Case{FileOp::Rename, FILE_SHARE_READ | FILE_SHARE_WRITE},
        Case{FileOp::Rename, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    const Retried& retried =
        *std::find_if(std::begin(RetriedOperations), std::end(RetriedOperations),
                      [&](const Retried& r) { return r.op == each.op; });
    for (const std::uint64_t tries : {std::uint64_t{5}, std::uint64_t{22}}) {
      SCOPED_TRACE(std::string(platform::FileOpName(each.op)) + ", shared " +
                   std::to_string(each.share) + ", let go at try " + std::to_string(tries));
      ScratchFolder folder;
      const std::string file = folder.Put(retried.file, "old");
      HeldOpen held(file, GENERIC_READ, each.share);
      ASSERT_TRUE(held.Held());
      faults::Reset();
      letting_go = &held;
      tries_until_let_go = tries;
      faults::CallBeforeEach(LetGoAtTheLastTry);
      platform::FileError error;
      const bool done = retried.run(folder, &error);
      const std::uint64_t pauses = faults::Pauses();
      faults::Reset();
      letting_go = nullptr;
      if (tries <= 21) {
        EXPECT_TRUE(done) << error.Describe();
        EXPECT_EQ(pauses, tries - 1);
      } else {
        EXPECT_FALSE(done);
        EXPECT_EQ(pauses, 20u);
        EXPECT_EQ(error.cause, Cause::Held) << error.Describe();
        EXPECT_EQ(error.held, file);
      }
    }
  }
}

} // namespace
