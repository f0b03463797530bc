// Files and folders a run may not write, as players meet them: a copy from a CD, every file
// read-only and every folder too, and files of another user in the player's game folder. One
// box names them all with the one fix for their cause; after that fix one Yes completes.

#include "ChildProcess.h"

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace reliability {
namespace {

using installation::Files;

constexpr std::uint32_t Seed = 4242;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// A game folder in a scratch folder, and how to run the program and commands in it as the
// player: nobody where the tests run as root.
class PlayersFolder {
public:
  explicit PlayersFolder(const Files& files) : game_(scratch_.Path() / "game") {
    installation::Write(files, game_);
    program_ = QUILMARCH_RUN_CHILD;
    if (geteuid() == 0)
      program_ = HandOver(scratch_.Path(), game_, QUILMARCH_RUN_CHILD);
  }
  ~PlayersFolder() { Command({"/bin/chmod", "-R", "u+w", game_.string()}); }

  const fs::path& Game() const { return game_; }
  ChildOutcome Run() const { return Command({program_, game_.string(), std::to_string(Seed)}); }
  // A command as the player, as the box tells the player to type it.
  ChildOutcome Command(std::vector<std::string> args) const {
    ChildOptions options;
    options.args = std::move(args);
    if (geteuid() == 0)
      options.as_user = Nobody;
    return RunChildProcess(options);
  }

private:
  installation::ScratchFolder scratch_;
  fs::path game_;
  std::string program_;
};

// What a run of files writes in: the files it replaces, the folders holding them and the game
// folder, where the backup is to be made.
std::size_t WrittenInto(const Files& files) {
  const installation::Result model = installation::Model(files, Seed);
  std::set<std::string> folders = {"."};
  for (const std::string& path : model.written)
    folders.insert(fs::path(path).parent_path().string());
  return model.written.size() + folders.size();
}

TEST(InTheWay, ACopyFromACdIsToldInOneBoxAndOneFixClearsTheWay) {
  struct Case {
    const char* what;
    Files files;
  };
  const Case cases[] = {{"the original release", installation::OriginalRelease()},
                        {"the community edition", installation::CommunityEdition()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayersFolder folder(c.files);
    // As a copy from a CD: every file 444, every folder 555, all of them the player's own.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.Game())) {
      if (!entry.is_symlink())
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0555) : fs::perms(0444));
    }
    fs::permissions(folder.Game(), fs::perms(0555));
    const Files before = installation::Read(folder.Game());

    const ChildOutcome refused = folder.Run();
    ASSERT_EQ(refused.failure, "");
    EXPECT_EQ(refused.exit_code, 1) << refused.output;
    EXPECT_EQ(Count(refused.output, "error: "), 1u) << refused.output;
    const std::string& box = refused.output;
    EXPECT_NE(box.find("error: Error: Could not write "
                       "'ctp2_data/default/gamedata/civilisation.txt': Permission denied.\n"),
              std::string::npos)
        << box;
    EXPECT_NE(box.find("are read-only for you"), std::string::npos) << box;
    EXPECT_NE(box.find("(chmod -R u+w '" + folder.Game().string() + "')"), std::string::npos)
        << box;
    EXPECT_EQ(box.find("another user"), std::string::npos) << box;
    // Five named, the rest counted.
    EXPECT_NE(box.find(" and " + std::to_string(WrittenInto(c.files) - 5) + " more."),
              std::string::npos)
        << box;
    EXPECT_EQ(installation::NotUnchanged(before, installation::Read(folder.Game())),
              std::vector<std::string>{});

    // The fix the box gives, then one Yes.
    const ChildOutcome fixed = folder.Command({"/bin/chmod", "-R", "u+w", folder.Game().string()});
    ASSERT_EQ(fixed.exit_code, 0) << fixed.output;
    const ChildOutcome run = folder.Run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Game()),
                                            installation::Model(before, Seed).files),
              "");
  }
}

// Only root can give a file to another user.
TEST(InTheWay, AnotherUsersFilesAreToldWithTheirOwnerAndHowToGiveThemBack) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root, to give files to another user";
  const Files files = installation::OriginalRelease();
  const std::string german = "ctp2_data/german/gamedata";
  struct Case {
    const char* what;
    std::vector<std::string> roots; // given to root, in the folder of nobody's
    const char* advice;
  };
  const Case cases[] = {
      {"a table and a folder", {german + "/gl_str.txt", german, installation::PersonalitiesPath},
       "to the game folder's owner (sudo chown -R nobody '"},
      {"the game folder itself",
       {"."},
       "The game folder itself belongs to root: run Quilmarch as root, or copy the game folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayersFolder folder(files);
    for (const std::string& path : c.roots)
      ASSERT_EQ(lchown((folder.Game() / path).c_str(), 0, 0), 0) << path;
    const Files before = installation::Read(folder.Game());

    const ChildOutcome refused = folder.Run();
    ASSERT_EQ(refused.failure, "");
    EXPECT_EQ(refused.exit_code, 1) << refused.output;
    EXPECT_EQ(Count(refused.output, "error: "), 1u) << refused.output;
    EXPECT_NE(refused.output.find(c.roots.size() == 1 ? "belongs to another user, root,"
                                                       : "belong to another user, root,"),
              std::string::npos)
        << refused.output;
    for (const std::string& path : c.roots) {
      const std::string shown = path == "." ? folder.Game().string() : path;
      EXPECT_NE(refused.output.find("'" + shown + "'"), std::string::npos) << shown;
    }
    EXPECT_NE(refused.output.find(c.advice), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("read-only"), std::string::npos) << refused.output;
    EXPECT_EQ(installation::NotUnchanged(before, installation::Read(folder.Game())),
              std::vector<std::string>{});
    if (c.roots.front() == ".")
      continue;
    // The fix the box gives, as root, then one Yes.
    ASSERT_EQ(std::system(("chown -R nobody '" + folder.Game().string() + "'").c_str()), 0);
    const ChildOutcome run = folder.Run();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(installation::FirstDifference(installation::Read(folder.Game()),
                                            installation::Model(before, Seed).files),
              "");
  }
}

} // namespace
} // namespace reliability
