// The run meeting what only Windows does: a refusal by Windows itself, as a game under Program
// Files meets it; a file that another program holds open, as the game or an editor holds it;
// every file marked read-only, as Explorer copies them from a CD; and the attributes Windows
// keeps of a file, which a replaced file must not lose.

#include "Fixtures.h"
#include "HeldOpen.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"
#include "RecordingHost.h"

#include "platform/FileFaults.h"
#include "platform/SystemFile.h"
#include "rewrite/Run.h"

#include "platform/win32/Wide.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using installation::Files;

constexpr std::uint32_t kSeed = 4242;
constexpr const char* ScenarioTable = "Scenarios/SAMPLE/scen0000/english/gamedata/gl_str.txt";

bool Says(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A path of the game as the run names it: relative, with Windows' separators.
std::string Shown(const std::string& path) {
  return installation::Utf8(installation::PathOf(path).make_preferred());
}

// Retries of refused operations only count their pauses: no test waits.
class Win32Run : public ::testing::Test {
protected:
  void SetUp() override { faults::Reset(); }
  void TearDown() override { faults::Reset(); }
};

TEST_F(Win32Run, ARefusalByWindowsIsNamedWithItsReasonAndTheWayOut) {
  const installation::Files old = installation::SampleGame();
  installation::GameFolder folder(old);
  // Windows refuses to delete a folder as a file with "Access denied", the same refusal a
  // protected folder gives: here it stands where the run first clears its temporary file.
  const std::string temporary = Shown(installation::TempOf(installation::PersonalitiesPath));
  ASSERT_TRUE(fs::create_directory(folder.Root() / temporary));

  RecordingHost host;
  RandomizationRun(host, kSeed);

  const std::string text = host.OnlyError();
  ASSERT_FALSE(text.empty()) << "not reported, or more than one box";
  EXPECT_TRUE(Says(text, temporary)) << text;
  EXPECT_TRUE(Says(text, platform::sys::ErrorText(ERROR_ACCESS_DENIED))) << text;
  EXPECT_TRUE(Says(text, "Move the game folder")) << text;
  EXPECT_TRUE(Says(text, "rights")) << text;
  EXPECT_FALSE(host.Closed());
  fs::remove(folder.Root() / temporary);
  EXPECT_EQ(installation::NotUnchanged(old, folder.Now()), std::vector<std::string>{});
}

// Each kind of file the run replaces, held open by another program that does not let it be
// deleted (the game reading it, an editor with it open): found before anything changes, named
// in the box with what to do, and once the program lets go "Yes" again completes.
TEST_F(Win32Run, AFileAnotherProgramHoldsIsFoundBeforeAnythingChanges) {
  const Files game = installation::SampleGame();
  struct Holder {
    const char* name;
    DWORD access;
    DWORD share;
  };
  const Holder holders[] = {
      {"the game, reading", GENERIC_READ, FILE_SHARE_READ},
      {"an editor", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
  };
  for (const char* path : {installation::CivilisationPath, installation::EnglishTablePath,
                           ScenarioTable, installation::PersonalitiesPath}) {
    for (const Holder& holder : holders) {
      SCOPED_TRACE(std::string(path) + " held by " + holder.name);
      const std::string shown = Shown(path);
      installation::GameFolder folder(game);
      {
        HeldOpen held(shown, holder.access, holder.share);
        ASSERT_TRUE(held.Held());
        RecordingHost host;
        RandomizationRun(host, kSeed);
        const std::string box = host.OnlyError();
        EXPECT_TRUE(Says(box, "'" + shown + "'")) << box;
        EXPECT_TRUE(Says(box, "Nothing was changed")) << box;
        EXPECT_TRUE(Says(box, "Another program holds '" + shown +
                                  "' open. Quit the game, "
                                  "or close the program that holds it"))
            << box;
        EXPECT_FALSE(host.Closed());
        // Not a file more or less, a temporary one included, but for the lock.
        EXPECT_EQ(installation::NotUnchanged(game, folder.Now()), std::vector<std::string>{});
      }
      RecordingHost again;
      RandomizationRun(again, kSeed);
      EXPECT_TRUE(again.Closed()) << again.OnlyError();
      EXPECT_EQ(installation::FirstDifference(folder.Now(), installation::Model(game, kSeed).files),
                "");
    }
  }
}

TEST_F(Win32Run, ACopyFromACdIsToldInOneBoxAndOneFixClearsTheWay) {
  const installation::Files old = installation::OriginalRelease();
  installation::GameFolder folder(old);
  // As Explorer copies from a CD: every file read-only. The player's own command for it.
  ASSERT_EQ(std::system("attrib +r /s > NUL"), 0);
  ASSERT_NE(GetFileAttributesA(Shown(installation::CivilisationPath).c_str()) &
                FILE_ATTRIBUTE_READONLY,
            0u);

  RecordingHost host;
  RandomizationRun(host, kSeed);
  const std::string box = host.OnlyError();
  ASSERT_FALSE(box.empty()) << "not one error box";
  EXPECT_TRUE(Says(box, "Could not write '" + Shown(installation::CivilisationPath) + "': "))
      << box;
  EXPECT_TRUE(Says(box, "These files are marked read-only, as on a copy from a CD: ")) << box;
  EXPECT_TRUE(Says(box, "attrib -r /s /d in the game folder")) << box;
  EXPECT_TRUE(Says(box, "'" + fs::current_path().string() + "'")) << box;
  const std::size_t replaced = installation::Model(old, kSeed).written.size();
  EXPECT_TRUE(Says(box, " and " + std::to_string(replaced - 5) + " more.")) << box;
  EXPECT_FALSE(Says(box, "another user")) << box;
  EXPECT_EQ(installation::NotUnchanged(old, folder.Now()), std::vector<std::string>{});

  // The fix the box gives, then one Yes.
  ASSERT_EQ(std::system("attrib -r /s /d > NUL"), 0);
  RecordingHost again;
  RandomizationRun(again, kSeed);
  EXPECT_TRUE(again.Closed()) << again.OnlyError();
  // The run log is the program's, not the run's: the model says what the run leaves.
  EXPECT_EQ(installation::FirstDifference(folder.Now(), installation::Model(old, kSeed).files),
            "");
}

// The attributes a player or Windows set on a data file that say something about it.
constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

DWORD AttributesOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(platform::win32::Wide(path).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? attributes : attributes & Kept;
}

// A replaced file keeps the attributes of the file it replaces, whether the old version was
// named a second time or copied (a file system without second names), and so do the files a
// failed replace put back from their copies, and the copies of the originals in the backup.
TEST_F(Win32Run, AReplacedFileKeepsItsWindowsAttributes) {
  const Files game = installation::SampleGame();
  // Each file its own attributes: they are taken from the file itself, not made up.
  const std::map<std::string, DWORD> set = {
      {installation::CivilisationPath, Kept},
      {installation::PersonalitiesPath, FILE_ATTRIBUTE_HIDDEN},
      {installation::EnglishTablePath, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
      {ScenarioTable, FILE_ATTRIBUTE_NORMAL},
  };
  struct Way {
    const char* name;
    bool links;    // the file system has second names for files
    bool put_back; // the third replace fails, and what was replaced is put back
  };
  for (const Way way : {Way{"named a second time", true, false}, Way{"copied", false, false},
                        Way{"copied and put back", false, true}}) {
    SCOPED_TRACE(way.name);
    installation::GameFolder folder(game);
    if (way.put_back) {
      // A first run keeps the originals, so that the renames of this one are only replaces.
      RecordingHost first;
      RandomizationRun(first, kSeed + 1);
      ASSERT_TRUE(first.Closed()) << first.OnlyError();
    }
    std::map<std::string, DWORD> before, copies;
    for (const auto& [path, attributes] : set) {
      ASSERT_TRUE(SetFileAttributesW(platform::win32::Wide(Shown(path)).c_str(), attributes))
          << path;
      before[path] = AttributesOf(Shown(path));
      // A copy in the backup is never written again; one made by this run is like its file.
      const std::string copy = Shown(installation::BackupOf(path));
      copies[copy] = way.put_back ? AttributesOf(copy) : before[path];
    }
    // Wine keeps a file's hidden and system attributes in an extended attribute
    // (user.DOSATTRIB) of the Linux file: a file system without them keeps none, and this test
    // would prove nothing there.
    ASSERT_EQ(before[installation::CivilisationPath] &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM})
        << "the file system of " << folder.Root()
        << " keeps no Windows attributes (Wine keeps them in extended attributes): run the tests "
           "in a folder on a file system that has them";

    faults::Reset();
    if (!way.links)
      faults::FailNth(platform::FileOp::Link, 1, platform::Fault::Unsupported, 1000);
    if (way.put_back)
      faults::AlsoFailNth(platform::FileOp::Rename, 3);
    RecordingHost host;
    RandomizationRun(host, kSeed);
    faults::Reset();
    if (way.put_back) {
      EXPECT_TRUE(Says(host.OnlyError(), "put back")) << host.OnlyError();
    } else {
      ASSERT_TRUE(host.Closed()) << host.OnlyError();
    }
    for (const auto& [path, attributes] : before)
      EXPECT_EQ(AttributesOf(Shown(path)), attributes) << path;
    for (const auto& [copy, attributes] : copies)
      EXPECT_EQ(AttributesOf(copy), attributes) << copy;
  }
}

} // namespace
