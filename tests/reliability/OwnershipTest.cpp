// A replaced file keeps what the system knew of it: its owner, group and permission bits, also
// when the run is root's on a player's folder; and whatever the run makes in the backup belongs
// to the game folder's owner, so that the player's next ordinary run works. Root on a player's
// folder does only what the player could do; root on its own folder touches only root's files.

#include "ChildProcess.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Model.h"

#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <pwd.h>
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

// The bytes of the file at path; empty when there is none.
std::string ScratchRead(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game written into scratch, as its folder "game".
fs::path GameIn(const installation::ScratchFolder& scratch, const Files& game) {
  const fs::path folder = scratch.Path() / "game";
  installation::Write(game, folder);
  return folder;
}

// Root's run on folder, started through wrapper (a program and its arguments) where there is
// one, with the run child's stops.
ChildOutcome RunAsRoot(const fs::path& folder, const std::vector<std::string>& wrapper = {},
                       const std::vector<std::string>& stops = {}) {
  ChildOptions as_root;
  as_root.args = wrapper;
  for (const std::string& arg :
       {std::string(QUILMARCH_RUN_CHILD), folder.string(), std::to_string(Seed)})
    as_root.args.push_back(arg);
  as_root.args.insert(as_root.args.end(), stops.begin(), stops.end());
  return RunChildProcess(as_root);
}

constexpr const char* OnlyTheOwners =
    "as root, Quilmarch only changes files that belong to the owner of the game folder";

// Every regular file below folder, links not followed, with its mode.
std::map<std::string, mode_t> ModesBelow(const fs::path& folder) {
  std::map<std::string, mode_t> modes;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_symlink() && entry.is_regular_file())
      modes[fs::relative(entry.path(), folder).string()] = OwnedOf(entry.path()).mode;
  }
  return modes;
}

// The groups the user database gives the user uid, sorted and joined as the run child says them.
std::string GroupsOf(uid_t uid, gid_t group) {
  std::vector<gid_t> groups{group};
  if (const passwd* entry = getpwuid(uid)) {
    int count = 64;
    groups.resize(64);
    EXPECT_GE(getgrouplist(entry->pw_name, group, groups.data(), &count), 0);
    groups.resize(static_cast<std::size_t>(count));
  }
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  std::string joined;
  for (const gid_t id : groups)
    joined += (joined.empty() ? "" : ",") + std::to_string(id);
  return joined;
}

struct FolderOwner {
  const char* name;
  uid_t uid;
  gid_t gid;
};

void PrintTo(const FolderOwner& row, std::ostream* out) {
  *out << row.name;
}

// The user the system knows gets his groups; one it has no entry for only the folder's group.
class RootBecomesTheOwner : public ::testing::TestWithParam<FolderOwner> {};

TEST_P(RootBecomesTheOwner, BeforeItsFirstOperationOnTheGameFolder) {
  if (geteuid() != 0)
    GTEST_SKIP() << "giving files away takes root, as in CI";
  const FolderOwner owner = GetParam();
  const Files game = installation::SampleGame();
  installation::ScratchFolder scratch;
  const fs::path folder = GameIn(scratch, game);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    ASSERT_EQ(lchown(entry.path().c_str(), owner.uid, owner.gid), 0);
  ASSERT_EQ(chown(folder.c_str(), owner.uid, owner.gid), 0);

  const ChildOutcome outcome = RunAsRoot(folder, {}, {"any", "1", "ids"});
  ASSERT_TRUE(outcome.exited && outcome.exit_code == 0) << outcome.output;
  const std::string user = std::to_string(owner.uid), group = std::to_string(owner.gid);
  const std::string ids = "ids: " + user + " " + user + " " + user + " " + group + " " + group +
                          " " + group + " " + GroupsOf(owner.uid, owner.gid) + "\n";
  EXPECT_NE(outcome.output.find(ids), std::string::npos) << "expected " << ids << outcome.output;
  for (const auto& entry : fs::recursive_directory_iterator(folder / installation::BackupFolder))
    EXPECT_EQ(OwnedOf(entry.path()).uid, owner.uid) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Owners, RootBecomesTheOwner,
                         ::testing::Values(FolderOwner{"Known", Nobody, Nobody},
                                           FolderOwner{"Unknown", 4242, 4343}),
                         [](const auto& info) { return std::string(info.param.name); });

// A player's game folder, given to nobody, for root's runs on it.
class PlayersFolder : public ::testing::Test {
protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "giving files away takes root, as in CI";
    folder_ = GameIn(scratch_, game_);
    GiveToPlayer(folder_);
  }

  const Files game_ = installation::SampleGame();
  installation::ScratchFolder scratch_;
  fs::path folder_;
};

// Putting back the originals, as root on a player's folder, is done as the player too.
TEST_F(PlayersFolder, RootsRestoreBecomesTheOwnerBeforeItsFirstOperation) {
  const ChildOutcome run = RunAsRoot(folder_);
  ASSERT_TRUE(run.exited && run.exit_code == 0) << run.output;
  ChildOptions as_root;
  as_root.args = {QUILMARCH_RUN_CHILD, folder_.string(), "restore", "any", "1", "ids"};
  const ChildOutcome outcome = RunChildProcess(as_root);
  EXPECT_TRUE(outcome.exited) << outcome.output;
  const std::string nobody = std::to_string(Nobody);
  EXPECT_NE(outcome.output.find("ids: " + nobody + " " + nobody + " " + nobody + " " + nobody +
                                " " + nobody + " " + nobody + " " + GroupsOf(Nobody, Nobody) +
                                "\n"),
            std::string::npos)
      << outcome.output;
  for (const auto& [path, bytes] : game_)
    EXPECT_EQ(ScratchRead(folder_ / path), bytes) << path << " is not its original again";
}

// A run that could take on only part of the owner's rights must not go on with the rest.
TEST_F(PlayersFolder, RootThatCannotBecomeTheOwnerChangesNothing) {
  const std::map<std::string, mode_t> before = ModesBelow(folder_);

  // Root that may change its groups but not its user.
  const ChildOutcome outcome = RunAsRoot(
      folder_, {"/usr/bin/setpriv", "--bounding-set=-setuid", "--inh-caps=-setuid", "--"});
  ASSERT_TRUE(outcome.exited && outcome.exit_code == 1) << outcome.output;
  EXPECT_NE(outcome.output.find("setresuid"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("Run Quilmarch as nobody"), std::string::npos) << outcome.output;
  EXPECT_EQ(installation::FirstDifference(installation::Read(folder_), game_), "");
  EXPECT_EQ(ModesBelow(folder_), before);
  EXPECT_FALSE(fs::exists(folder_ / installation::BackupFolder));
}

// Root's run on a player's folder where a table is a link to a file only root may read.
TEST_F(PlayersFolder, RootOnAPlayersFolderReadsNothingThePlayerMayNot) {
  fs::permissions(scratch_.Path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const fs::path secret = scratch_.Path() / "secret.txt";
  const std::string secret_bytes = "ROOTS_OWN_SECRET_4711";
  std::ofstream(secret) << secret_bytes;
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  const fs::path table = folder_ / installation::EnglishTablePath;
  fs::remove(table);
  fs::create_symlink(secret, table);
  ASSERT_EQ(lchown(table.c_str(), Nobody, Nobody), 0);

  const ChildOutcome outcome = RunAsRoot(folder_);
  EXPECT_TRUE(outcome.exited && outcome.exit_code == 1) << outcome.output;
  EXPECT_NE(outcome.output.find("gl_str.txt"), std::string::npos) << outcome.output;
  for (const auto& [path, bytes] : installation::Read(folder_))
    EXPECT_EQ(bytes.find(secret_bytes), std::string::npos) << path << " holds root's secret";
  EXPECT_EQ(OwnedOf(secret).mode, 0600u);
  EXPECT_EQ(OwnedOf(secret).uid, 0u);
  std::vector<std::string> outside;
  for (const auto& entry : fs::directory_iterator(scratch_.Path()))
    outside.push_back(entry.path().filename().string());
  std::sort(outside.begin(), outside.end());
  EXPECT_EQ(outside, (std::vector<std::string>{"game", "secret.txt"}));
}

// The player swaps a named pipe in for civilisation.txt once the run has found it a file, as
// its first operation begins: the run must neither wait on it nor take it for the file.
TEST_F(PlayersFolder, RootsRunRefusesANamedPipeSwappedInAfterItsChecks) {

  HeldChild child({QUILMARCH_RUN_CHILD, folder_.string(), std::to_string(Seed), "any", "1", "hold"},
                  30);
  ASSERT_TRUE(child.Held()) << child.Output();
  const fs::path civilisation = folder_ / installation::CivilisationPath;
  ASSERT_TRUE(fs::remove(civilisation));
  ASSERT_EQ(mkfifo(civilisation.c_str(), 0644), 0);
  ASSERT_EQ(lchown(civilisation.c_str(), Nobody, Nobody), 0);
  const ChildOutcome outcome = child.GoOn(30);
  ASSERT_EQ(outcome.failure, "") << outcome.output;
  EXPECT_TRUE(outcome.exited && outcome.exit_code == 1) << outcome.output;
  EXPECT_NE(outcome.output.find("'" + std::string(installation::CivilisationPath) +
                                "': it is not a file but a named pipe"),
            std::string::npos)
      << outcome.output;
  Files expected = game_;
  expected.erase(installation::CivilisationPath);
  Files after = installation::Read(folder_);
  after.erase(installation::LockPath);
  EXPECT_EQ(installation::FirstDifference(after, expected), "");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(civilisation)));
}

// The player renames another file over civilisation.txt once the run has read it, just before
// the backup's first folder for the copies is made: the copy must hold what the new version
// was made from, not what stands at the path by then.
TEST_F(PlayersFolder, TheCopyInTheBackupHoldsWhatTheRunRead) {
  HeldChild child(
      {QUILMARCH_RUN_CHILD, folder_.string(), std::to_string(Seed), "make_folder", "2", "hold"},
      30);
  ASSERT_TRUE(child.Held()) << child.Output();
  ASSERT_FALSE(fs::exists(folder_ / installation::BackupOf(installation::CivilisationPath)));
  const fs::path civilisation = folder_ / installation::CivilisationPath;
  const fs::path swapped = civilisation.parent_path() / "swapped";
  std::ofstream(swapped) << "swapped in";
  fs::rename(swapped, civilisation);
  const ChildOutcome outcome = child.GoOn(30);
  ASSERT_EQ(outcome.failure, "") << outcome.output;
  EXPECT_TRUE(outcome.exited && outcome.exit_code == 0) << outcome.output;
  const Files after = installation::Read(folder_);
  const auto copy = after.find(installation::BackupOf(installation::CivilisationPath));
  ASSERT_NE(copy, after.end());
  EXPECT_EQ(copy->second, game_.at(installation::CivilisationPath));
}

// The player links the English gamedata folder to a folder of root's outside the game: root's
// run, now the player, neither rewrites root's table there nor removes root's files.
TEST_F(PlayersFolder, RootsRunThroughAPlayersLinkChangesNothingOutside) {
  const fs::path outside = scratch_.Path() / "roots";
  fs::create_directories(outside);
  const fs::path gamedata = folder_ / installation::EnglishTablePath;
  fs::copy_file(gamedata, outside / "gl_str.txt");
  std::ofstream(outside / "~old-gl_str.txt") << "root's";
  fs::remove_all(gamedata.parent_path());
  fs::create_directory_symlink(outside, gamedata.parent_path());
  ASSERT_EQ(lchown(gamedata.parent_path().c_str(), Nobody, Nobody), 0);
  const Files before = installation::Read(outside);

  const ChildOutcome outcome = RunAsRoot(folder_);
  EXPECT_TRUE(outcome.exited && outcome.exit_code == 1) << outcome.output;
  EXPECT_NE(outcome.output.find(installation::EnglishTablePath), std::string::npos)
      << outcome.output;
  EXPECT_EQ(installation::FirstDifference(installation::Read(outside), before), "");
  for (const auto& entry : fs::directory_iterator(outside))
    EXPECT_EQ(OwnedOf(entry.path()).uid, 0u) << entry.path();
}

// The player moves the backup's ctp2_data folder away and puts a link to a folder of root's in
// its place while the run makes the folders for the copies: root's run, now the player, makes
// nothing through the link; the copies go where the folder the run made has gone.
TEST_F(PlayersFolder, RootsRunMakesNothingThroughABackupFolderSwappedForALink) {
  const fs::path outside = scratch_.Path() / "roots";
  fs::create_directories(outside);
  std::ofstream(outside / "kept.conf") << "root's";
  const Files before = installation::Read(outside);
  // The third new folder: the first is the backup, the second its ctp2_data.
  HeldChild child(
      {QUILMARCH_RUN_CHILD, folder_.string(), std::to_string(Seed), "make_folder", "3", "hold"},
      30);
  ASSERT_TRUE(child.Held()) << child.Output();
  const fs::path data = folder_ / installation::BackupFolder / "ctp2_data";
  const fs::path moved = scratch_.Path() / "moved";
  ASSERT_TRUE(fs::is_directory(data));
  fs::rename(data, moved);
  fs::create_directory_symlink(outside, data);
  ASSERT_EQ(lchown(data.c_str(), Nobody, Nobody), 0);
  const ChildOutcome outcome = child.GoOn(30);
  ASSERT_EQ(outcome.failure, "") << outcome.output;
  EXPECT_TRUE(outcome.exited && outcome.exit_code == 0) << outcome.output;
  std::vector<std::string> there;
  for (const auto& entry : fs::directory_iterator(outside))
    there.push_back(entry.path().filename().string());
  EXPECT_EQ(there, std::vector<std::string>{"kept.conf"});
  EXPECT_EQ(installation::FirstDifference(installation::Read(outside), before), "");
  const std::string table = fs::path(installation::EnglishTablePath).lexically_relative("ctp2_data");
  EXPECT_EQ(ScratchRead(moved / table), game_.at(installation::EnglishTablePath));
}

// A new version is the player's content: it never runs with anyone's rights, and it gets a group
// only where its maker belongs to it.
struct SpecialBits {
  const char* name;
  uid_t folder_owner;
  gid_t new_group; // of the new civilisation.txt, whose original's group is 4343
};

void PrintTo(const SpecialBits& row, std::ostream* out) {
  *out << row.name;
}

class NewVersions : public ::testing::TestWithParam<SpecialBits> {};

TEST_P(NewVersions, GetOnlyThePermissionBitsAndAGroupOfTheirMaker) {
  if (geteuid() != 0)
    GTEST_SKIP() << "giving files away takes root, as in CI";
  const SpecialBits row = GetParam();
  const Files game = installation::SampleGame();
  installation::ScratchFolder scratch;
  const fs::path folder = GameIn(scratch, game);
  if (row.folder_owner != 0)
    GiveToPlayer(folder);
  const fs::path civilisation = folder / installation::CivilisationPath;
  ASSERT_EQ(lchown(civilisation.c_str(), row.folder_owner, 4343), 0);
  ASSERT_EQ(chmod(civilisation.c_str(), 06755), 0);
  ASSERT_EQ(chmod((folder / installation::PersonalitiesPath).c_str(), 02664), 0);
  ASSERT_EQ(chmod((folder / installation::EnglishTablePath).c_str(), 01644), 0);

  const ChildOutcome outcome = RunAsRoot(folder);
  ASSERT_TRUE(outcome.exited && outcome.exit_code == 0) << outcome.output;
  EXPECT_EQ(OwnedOf(civilisation).mode, 0755u);
  EXPECT_EQ(OwnedOf(civilisation).gid, row.new_group);
  EXPECT_EQ(OwnedOf(civilisation).uid, row.folder_owner);
  EXPECT_EQ(OwnedOf(folder / installation::PersonalitiesPath).mode, 0664u);
  EXPECT_EQ(OwnedOf(folder / installation::EnglishTablePath).mode, 0644u);
  for (const auto& [path, mode] : ModesBelow(folder))
    EXPECT_EQ(mode & (S_ISUID | S_ISGID), 0u) << path;
}

INSTANTIATE_TEST_SUITE_P(Owners, NewVersions,
                         ::testing::Values(SpecialBits{"OnAPlayersFolder", Nobody, Nobody},
                                           SpecialBits{"OnRootsFolder", 0, 4343}),
                         [](const auto& info) { return std::string(info.param.name); });

// Root's own game folder where another user owns something the run would touch.
struct Planted {
  const char* name;
  const char* path; // given to nobody
  bool file;        // a file the test makes there (else a folder), where none stands
};

void PrintTo(const Planted& row, std::ostream* out) {
  *out << row.name;
}

class RootsOwnFolder : public ::testing::TestWithParam<Planted> {};

TEST_P(RootsOwnFolder, RefusesWhatAnotherUserOwns) {
  if (geteuid() != 0)
    GTEST_SKIP() << "giving files away takes root, as in CI";
  const Planted row = GetParam();
  Files game = installation::SampleGame();
  installation::ScratchFolder scratch;
  const fs::path folder = GameIn(scratch, game);
  const fs::path planted = folder / row.path;
  if (!fs::exists(planted)) {
    fs::create_directories(row.file ? planted.parent_path() : planted);
    if (row.file) {
      std::ofstream(planted) << "planted";
      game[row.path] = "planted";
    }
  }
  ASSERT_EQ(lchown(planted.c_str(), Nobody, Nobody), 0);

  const ChildOutcome outcome = RunAsRoot(folder);
  ASSERT_TRUE(outcome.exited && outcome.exit_code == 1) << outcome.output;
  EXPECT_NE(outcome.output.find(OnlyTheOwners), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("'" + std::string(row.path) + "' belongs to nobody"),
            std::string::npos)
      << outcome.output;
  // The lock may stand: the tables are looked for under it.
  Files after = installation::Read(folder);
  after.erase(installation::LockPath);
  EXPECT_EQ(installation::FirstDifference(after, game), "");
  EXPECT_EQ(OwnedOf(planted).uid, Nobody);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RootsOwnFolder,
    ::testing::Values(Planted{"DataFile", installation::CivilisationPath, true},
                      Planted{"Table", installation::EnglishTablePath, true},
                      Planted{"FolderOnTheWay", "ctp2_data/english", false},
                      Planted{"TemporaryFile", "ctp2_data/english/gamedata/~gl_str.txt", true},
                      Planted{"OldName", "ctp2_data/default/aidata/~old-personalities.txt", true},
                      Planted{"Backup", installation::BackupFolder, false},
                      Planted{"CopyInTheBackup",
                              "quilmarch-backup/ctp2_data/default/gamedata/civilisation.txt", true},
                      Planted{"ScenarioTable",
                              "Scenarios/SAMPLE/scen0000/german/gamedata/gl_str.txt", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Root's own game folder where root's run would follow a link out of it: to a file, a folder,
// the backup, or through a link inside that leads on to a file outside.
struct LeadingOut {
  const char* name;
  const char* link;   // in the game folder
  const char* to;     // relative to the folder outside; empty: to inner.txt inside, then out
  const char* target; // what stands there outside, moved from link's place ("": made empty)
};

void PrintTo(const LeadingOut& row, std::ostream* out) {
  *out << row.name;
}

class RootsOwnFolderLinks : public ::testing::TestWithParam<LeadingOut> {};

TEST_P(RootsOwnFolderLinks, RefuseALinkLeadingOut) {
  if (geteuid() != 0)
    GTEST_SKIP() << "root's rights are what this is about, as in CI";
  const LeadingOut row = GetParam();
  Files game = installation::SampleGame();
  installation::ScratchFolder scratch;
  const fs::path folder = GameIn(scratch, game);
  const fs::path outside = scratch.Path() / "outside";
  fs::create_directories(outside);
  const fs::path link = folder / row.link;
  const fs::path target = outside / (*row.to ? row.to : "file.txt");
  if (*row.target) {
    fs::create_directories(target.parent_path());
    fs::rename(folder / row.target, target);
    for (auto it = game.begin(); it != game.end();)
      it = it->first.starts_with(row.target) ? game.erase(it) : std::next(it);
  } else {
    fs::create_directories(target);
  }
  if (*row.to) {
    fs::create_symlink(target, link);
  } else {
    fs::create_symlink("../../../inner.txt", link);
    fs::create_symlink(target, folder / "inner.txt");
  }
  const Files outside_before = installation::Read(outside);

  const ChildOutcome outcome = RunAsRoot(folder);
  ASSERT_TRUE(outcome.exited && outcome.exit_code == 1) << outcome.output;
  EXPECT_NE(outcome.output.find("is a link to '" + target.string() + "', outside the game folder"),
            std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("as root, Quilmarch changes nothing outside the game folder"),
            std::string::npos)
      << outcome.output;
  Files after = installation::Read(folder);
  after.erase(installation::LockPath);
  EXPECT_EQ(installation::FirstDifference(after, game), "");
  EXPECT_EQ(installation::FirstDifference(installation::Read(outside), outside_before), "");
  EXPECT_TRUE(fs::is_symlink(link));
}

INSTANTIATE_TEST_SUITE_P(
    Links, RootsOwnFolderLinks,
    ::testing::Values(LeadingOut{"DataFile", installation::CivilisationPath, "file.txt",
                                 installation::CivilisationPath},
                      LeadingOut{"Folder", "ctp2_data/english", "english", "ctp2_data/english"},
                      LeadingOut{"Backup", installation::BackupFolder, "backup", ""},
                      LeadingOut{"ThroughALinkInside", installation::EnglishTablePath, "",
                                 installation::EnglishTablePath}),
    [](const auto& info) { return std::string(info.param.name); });

// Root's own game folder holding a folder everyone may write, in which another user swaps
// something once the run has looked at everything and taken the lock: the privilege drop cannot
// hide these, root's run keeps its rights.
class RootsOwnFolderSwaps : public ::testing::Test {
protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "root's rights are what this is about, as in CI";
    folder_ = GameIn(scratch_, game_);
    fs::create_directories(outside_);
    fs::copy_file(folder_ / installation::EnglishTablePath, outside_ / "gl_str.txt");
    std::ofstream(outside_ / "secret.txt") << secret_;
    ASSERT_EQ(chmod((outside_ / "secret.txt").c_str(), 0600), 0);
    fs::permissions(gamedata_.parent_path(), fs::perms::all);
    fs::permissions(gamedata_, fs::perms::all);
    before_ = installation::Read(outside_);
  }

  // Root's run, held as it creates its first new version (civilisation.txt's, once that and
  // personalities.txt are read, before any table is), swapped, and let go on.
  ChildOutcome RunSwapped(const std::function<void()>& swap) {
    HeldChild child(
        {QUILMARCH_RUN_CHILD, folder_.string(), std::to_string(Seed), "create", "1", "hold"}, 30);
    if (!child.Held())
      return ChildOutcome{false, -1, 0, child.Output(), {}, {}, "never held"};
    swap();
    return child.GoOn(30);
  }

  void ExpectNothingOutsideChanged() {
    EXPECT_EQ(installation::FirstDifference(installation::Read(outside_), before_), "");
    for (const auto& entry : fs::recursive_directory_iterator(scratch_.Path())) {
      const std::string path = entry.path().string();
      EXPECT_TRUE(path == folder_.string() || path.starts_with(folder_.string() + "/") ||
                  path.starts_with(outside_.string()))
          << path << " made outside the game folder";
    }
  }

  const Files game_ = installation::SampleGame();
  const std::string secret_ = "ROOTS_OWN_SECRET_0815";
  installation::ScratchFolder scratch_;
  fs::path folder_;
  const fs::path outside_ = scratch_.Path() / "outside";
  const fs::path gamedata_ =
      scratch_.Path() / "game" / fs::path(installation::EnglishTablePath).parent_path();
  Files before_;
};

// The English gamedata folder renamed and a link out put in its place: the run goes on in the
// folder it looked at, and writes nothing through the link.
TEST_F(RootsOwnFolderSwaps, AFolderForALinkOut) {
  const ChildOutcome outcome = RunSwapped([&] {
    fs::rename(gamedata_, gamedata_.parent_path() / "moved");
    fs::create_directory_symlink(outside_, gamedata_);
    EXPECT_EQ(lchown(gamedata_.c_str(), Nobody, Nobody), 0);
  });
  ASSERT_EQ(outcome.failure, "") << outcome.output;
  EXPECT_TRUE(outcome.exited && outcome.exit_code == 0) << outcome.output;
  ExpectNothingOutsideChanged();
  EXPECT_NE(ScratchRead(gamedata_.parent_path() / "moved/gl_str.txt"),
            game_.at(installation::EnglishTablePath))
      << "the table the run looked at was not rewritten";
}

// The English table swapped for a link to a file only root may read: never read, and the run
// says why it stopped.
TEST_F(RootsOwnFolderSwaps, ATableForALinkToAFileOnlyRootMayRead) {
  const fs::path table = folder_ / installation::EnglishTablePath;
  const ChildOutcome outcome = RunSwapped([&] {
    fs::remove(table);
    fs::create_symlink(outside_ / "secret.txt", table);
    EXPECT_EQ(lchown(table.c_str(), Nobody, Nobody), 0);
  });
  ASSERT_EQ(outcome.failure, "") << outcome.output;
  EXPECT_TRUE(outcome.exited && outcome.exit_code == 1) << outcome.output;
  EXPECT_NE(outcome.output.find("'" + std::string(installation::EnglishTablePath) +
                                "': a link on the way leads out of the game folder"),
            std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("was changed while Quilmarch ran, and leads out of the game "
                                "folder now. Put the game's own files back in its place"),
            std::string::npos)
      << outcome.output;
  ExpectNothingOutsideChanged();
  for (const auto& [path, bytes] : installation::Read(folder_))
    EXPECT_EQ(bytes.find(secret_), std::string::npos) << path << " holds root's secret";
  for (const auto& [path, bytes] : game_) {
    if (path != installation::EnglishTablePath) {
      EXPECT_EQ(ScratchRead(folder_ / path), bytes) << path;
    }
  }
}

// The English table swapped for root's own program with the set-user-ID and set-group-ID bits
// (a second name another user gave it): the new version is the player's content made by root,
// and never runs with anyone's rights.
TEST_F(RootsOwnFolderSwaps, ATableForASetUserIdProgram) {
  const fs::path table = folder_ / installation::EnglishTablePath;
  const ChildOutcome outcome = RunSwapped([&] {
    const fs::path program = table.parent_path() / "program";
    fs::copy_file(table, program);
    EXPECT_EQ(chmod(program.c_str(), 06755), 0);
    fs::rename(program, table);
  });
  ASSERT_EQ(outcome.failure, "") << outcome.output;
  EXPECT_TRUE(outcome.exited && outcome.exit_code == 0) << outcome.output;
  ExpectNothingOutsideChanged();
  EXPECT_NE(ScratchRead(table), game_.at(installation::EnglishTablePath)) << "not rewritten";
  EXPECT_EQ(OwnedOf(table).mode, 0755u);
  for (const auto& [path, mode] : ModesBelow(folder_))
    EXPECT_EQ(mode & 07000, 0u) << path;
}

// Everything root's run on its own folder refuses is told at once, in the box that names every
// file in the way, before anything is made: another user's table and a link leading out.
TEST(RootsOwnFolderInTheWay, TellsAnotherUsersFilesAndLinksOutInOneBoxBeforeTheBackupIsMade) {
  if (geteuid() != 0)
    GTEST_SKIP() << "root's rights are what this is about, as in CI";
  Files game = installation::SampleGame();
  installation::ScratchFolder scratch;
  const fs::path folder = GameIn(scratch, game);
  const char* const table = "Scenarios/SAMPLE/scen0000/german/gamedata/gl_str.txt";
  ASSERT_EQ(lchown((folder / table).c_str(), Nobody, Nobody), 0);
  const fs::path outside = scratch.Path() / "outside";
  fs::create_directories(outside);
  fs::rename(folder / installation::CivilisationPath, outside / "civilisation.txt");
  fs::create_symlink(outside / "civilisation.txt", folder / installation::CivilisationPath);
  game.erase(installation::CivilisationPath);

  const ChildOutcome outcome = RunAsRoot(folder);
  ASSERT_TRUE(outcome.exited && outcome.exit_code == 1) << outcome.output;
  for (const std::string& said :
       {std::string("This file belongs to nobody, and the game folder to root: '") + table +
            "'; " + OnlyTheOwners,
        "This link leads out of the game folder: '" + std::string(installation::CivilisationPath) +
            "' to '" + (outside / "civilisation.txt").string() +
            "'; as root, Quilmarch changes nothing outside the game folder"})
    EXPECT_NE(outcome.output.find(said), std::string::npos) << said << "\n" << outcome.output;
  EXPECT_FALSE(fs::exists(folder / installation::BackupFolder)) << "made before the box";
  EXPECT_EQ(installation::FirstDifference(installation::Read(folder), game), "");
}

} // namespace
} // namespace reliability
