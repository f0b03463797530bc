// Paths found from the game folder's descriptor while a run works in it: links inside lead where
// they lead, relative or absolute; a link out is followed for a player's run and refused for a
// run with root's rights whenever it would read or write through it, but may still be looked at;
// every case alike where the system opens beneath a folder with openat2 and where it refuses
// the call (a kernel before it, or a container's filter). Each folder is found once
// (FileSystemRulesTest.cpp), for as long as the game folder is open.

#include "platform/GameFolder.h"
#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/ScratchFolder.h"

#include "RefusedRenames.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

// A game folder and a folder beside it, outside:
//   game/data/t.txt "inside", game/data/link.txt -> t.txt, game/data/back -> ../data,
//   game/data/out.txt -> <outside>/secret.txt, game/rel -> data, game/abs -> <game>/data,
//   game/out -> <outside>, game/up -> ../outside;  outside/secret.txt "secret".
// Everyone may read both and write in game/data and in outside.
class Layout {
public:
  Layout() {
    fs::create_directories(game() / "data");
    fs::create_directories(outside());
    std::ofstream(game() / "data/t.txt") << "inside";
    std::ofstream(outside() / "secret.txt") << "secret";
    fs::create_symlink("t.txt", game() / "data/link.txt");
    fs::create_symlink("../data", game() / "data/back");
    fs::create_symlink(outside() / "secret.txt", game() / "data/out.txt");
    fs::create_symlink("data", game() / "rel");
    fs::create_symlink(game() / "data", game() / "abs");
    fs::create_symlink(outside(), game() / "out");
    fs::create_symlink("../outside", game() / "up");
    for (const fs::path& folder : {game() / "data", outside()})
      fs::permissions(folder, fs::perms::all);
  }
  fs::path game() const { return fs::path(scratch_.Folder()) / "game"; }
  fs::path outside() const { return fs::path(scratch_.Folder()) / "outside"; }

private:
  ScratchFolder scratch_;
};

enum class Do { Read, Create, Look };

struct Case {
  const char* name;
  const char* path; // "@" stands for the game folder's absolute path
  Do what;
  // What comes of it for a player's run and for one with root's rights: "=" and the bytes read
  // (or written, for a creation), "?" and 1 or 0 for a question, or "!" and the error code.
  std::string ordinary;
  std::string roots;
};

void PrintTo(const Case& row, std::ostream* out) {
  *out << row.name;
}

const std::string Inside = "=inside", Secret = "=secret", Made = "=made";
const std::string LeadsOut = "!" + std::to_string(EXDEV);

std::string Outcome(const std::string& path, Do what) {
  platform::FileError error;
  switch (what) {
  case Do::Read: {
    platform::FileHandle file = platform::FileOpen(path, 0, &error);
    if (!file)
      return "!" + std::to_string(error.code);
    return "=" + std::string(file->Buffered(64));
  }
  case Do::Create: {
    platform::FileHandle file = platform::FileCreate(path, &error);
    if (!file)
      return "!" + std::to_string(error.code);
    file->Write("made");
    return file->Close() ? Made : "!" + std::to_string(file->Error()->code);
  }
  case Do::Look:
    return platform::FileExists(path) ? "?1" : "?0";
  }
  return "";
}

// The case done in a process of its own in the game folder, as root or as nobody, where the
// system refuses openat2 with refused (0: where it does not); what came of it.
std::string DoneIn(const Layout& layout, const Case& row, bool as_root, int refused) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0)
    return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    std::string said;
    if (refused != 0 && !reliability::RefuseOpeningBeneath(refused))
      said = "no filter";
    else if (!as_root &&
             (setresgid(Nobody, Nobody, Nobody) != 0 || setresuid(Nobody, Nobody, Nobody) != 0))
      said = "not nobody";
    else if (chdir(layout.game().c_str()) != 0)
      said = "no game folder";
    else {
      std::string path = row.path;
      if (path.starts_with('@'))
        path = layout.game().string() + path.substr(1);
      const platform::GameFolder game_folder;
      said = Outcome(path, row.what);
    }
    const ssize_t written = write(pipe_ends[1], said.data(), said.size());
    _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(got));
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "child failed: " + said;
}

class FoundFromTheGameFolder : public ::testing::TestWithParam<Case> {};

TEST_P(FoundFromTheGameFolder, ByTheRulesForLinksWithAndWithoutOpenat2) {
  if (geteuid() != 0)
    GTEST_SKIP() << "root's rights and nobody's are what this is about, as in CI";
  const Case row = GetParam();
  for (const int refused : {0, ENOSYS, EPERM}) {
    for (const bool as_root : {false, true}) {
      SCOPED_TRACE(std::string(as_root ? "root" : "nobody") + ", openat2 refused with " +
                   std::to_string(refused));
      const Layout layout;
      EXPECT_EQ(DoneIn(layout, row, as_root, refused), as_root ? row.roots : row.ordinary);
      if (row.what != Do::Create)
        continue;
      // Nothing made where the run was refused.
      const bool made = (as_root ? row.roots : row.ordinary) == Made;
      EXPECT_EQ(fs::exists(layout.outside() / "made.txt"),
                made && std::string(row.path) != "data/made.txt");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FoundFromTheGameFolder,
    ::testing::Values(
        Case{"FileInAFolder", "data/t.txt", Do::Read, Inside, Inside},
        Case{"RelativeLinkToAFolderInside", "rel/t.txt", Do::Read, Inside, Inside},
        Case{"AbsoluteLinkToAFolderInside", "abs/t.txt", Do::Read, Inside, Inside},
        Case{"LinkToAFileInside", "data/link.txt", Do::Read, Inside, Inside},
        Case{"LinkUpAndBackInside", "data/back/t.txt", Do::Read, Inside, Inside},
        Case{"AbsolutePathInside", "@/data/t.txt", Do::Read, Inside, Inside},
        Case{"DotsThatStayInside", "./data/../data/t.txt", Do::Read, Inside, Inside},
        Case{"AbsoluteLinkToAFolderOutside", "out/secret.txt", Do::Read, Secret, LeadsOut},
        Case{"RelativeLinkToAFolderOutside", "up/secret.txt", Do::Read, Secret, LeadsOut},
        Case{"LinkToAFileOutside", "data/out.txt", Do::Read, Secret, LeadsOut},
        Case{"PathThatClimbsOut", "../outside/secret.txt", Do::Read, Secret, LeadsOut},
        Case{"CreatedInAFolder", "data/made.txt", Do::Create, Made, Made},
        Case{"CreatedThroughALinkOutside", "out/made.txt", Do::Create, Made, LeadsOut},
        Case{"LookedAtThroughALinkOutside", "out/secret.txt", Do::Look, "?1", "?1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder made in one run is found anew in the next: nothing is kept between runs.
TEST(EachFolderOpenedOnce, OnlyForAsLongAsTheGameFolderIsOpen) {
  const Layout layout;
  const fs::path before = fs::current_path();
  fs::current_path(layout.game());
  {
    const platform::GameFolder game_folder;
    EXPECT_EQ(Outcome("data/t.txt", Do::Read), Inside);
  }
  fs::rename(layout.game() / "data", layout.game() / "moved");
  fs::create_directory(layout.game() / "data");
  std::ofstream(layout.game() / "data/t.txt") << "new";
  {
    const platform::GameFolder game_folder;
    EXPECT_EQ(Outcome("data/t.txt", Do::Read), "=new");
  }
  fs::current_path(before);
}

} // namespace
