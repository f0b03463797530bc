// A replaced file keeps what the system knew of it: its owner, group and permission bits, also
// when the run is root's on a player's folder; and whatever the run makes in the backup belongs
// to the game folder's owner, so that the player's next ordinary run works.

#include "ChildProcess.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Model.h"

#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace reliability {
namespace {

using installation::Files;

constexpr std::uint32_t Seed = 4711;

struct Owned {
  uid_t uid;
  gid_t gid;
  mode_t mode;
};
Owned OwnedOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return {status.st_uid, status.st_gid, status.st_mode & 07777};
}

// The modes the game's files are given: each file its own, none of them the umask's.
mode_t ModeFor(std::size_t i) {
  constexpr mode_t Modes[] = {0664, 0640, 0604, 0660};
  return Modes[i % 4];
}

// Hands the game folder and everything in it to nobody (group nogroup = 65534 as well), each
// file with its own mode.
void GiveToPlayer(const fs::path& game) {
  ASSERT_EQ(chown(game.c_str(), Nobody, Nobody), 0);
  std::size_t i = 0;
  for (const auto& entry : fs::recursive_directory_iterator(game)) {
    ASSERT_EQ(lchown(entry.path().c_str(), Nobody, Nobody), 0) << entry.path();
    if (entry.is_regular_file()) {
      ASSERT_EQ(chmod(entry.path().c_str(), ModeFor(i++)), 0);
    }
  }
}

TEST(Ownership, RootsRunOnAPlayersFolderKeepsWhatTheFilesBelongTo) {
  if (geteuid() != 0)
    GTEST_SKIP() << "giving files away takes root, as in CI";
  const Files game = installation::SampleGame();
  const installation::Result model = installation::Model(game, Seed);
  installation::ScratchFolder scratch;
  const fs::path folder = scratch.Path() / "game";
  installation::Write(game, folder);
  GiveToPlayer(folder);
  std::map<std::string, Owned> before;
  for (const std::string& path : model.written)
    before[path] = OwnedOf(folder / path);

  ChildOptions as_root;
  as_root.args = {QUILMARCH_RUN_CHILD, folder.string(), std::to_string(Seed)};
  const ChildOutcome outcome = RunChildProcess(as_root);
  ASSERT_TRUE(outcome.exited && outcome.exit_code == 0) << outcome.output;

  for (const std::string& path : model.written) {
    SCOPED_TRACE(path);
    const Owned now = OwnedOf(folder / path);
    EXPECT_EQ(now.uid, Nobody);
    EXPECT_EQ(now.gid, Nobody);
    EXPECT_EQ(now.mode, before[path].mode);
    const Owned copy = OwnedOf(folder / installation::BackupOf(path));
    EXPECT_EQ(copy.uid, Nobody);
    EXPECT_EQ(copy.gid, Nobody);
    EXPECT_EQ(copy.mode, before[path].mode);
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder / installation::BackupFolder)) {
    EXPECT_EQ(OwnedOf(entry.path()).uid, Nobody) << entry.path();
    EXPECT_EQ(OwnedOf(entry.path()).gid, Nobody) << entry.path();
  }
  EXPECT_EQ(OwnedOf(folder / installation::BackupFolder).uid, Nobody);

  // The player's own next run.
  ChildOptions as_player;
  as_player.args = {HandOver(scratch.Path(), folder, QUILMARCH_RUN_CHILD), folder.string(),
                    std::to_string(Seed + 1)};
  as_player.as_user = Nobody;
  const ChildOutcome next = RunChildProcess(as_player);
  EXPECT_TRUE(next.exited && next.exit_code == 0) << next.output;
  for (const std::string& path : model.written)
    EXPECT_EQ(OwnedOf(folder / path).mode, before[path].mode) << path;
}

} // namespace
} // namespace reliability
