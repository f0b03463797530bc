// The texts of the error boxes where they depend on what failed.

#include "rewrite/RunMessages.h"

#include "platform/System.h"
#include "platform/SystemFile.h"

#include <gtest/gtest.h>

namespace {

using platform::FileOp;

platform::FileError Failed(FileOp op, int code) {
  return platform::FileError::Of(op, "ctp2_data/default/aidata/~personalities.txt", code);
}

bool Says(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each cause's whole advice, word for word: two texts may share a phrase and still send the
// player to do different things.
TEST(RunMessages, AdviseByTheCauseOfTheFailure) {
  using platform::Cause;
  const bool windows = platform::ThisSystem == platform::System::Windows;
  const std::string file = "'ctp2_data/default/aidata/~personalities.txt'";
  struct Case {
    FileOp op;
    Cause cause;
    std::string advice; // empty: none
  };
  const std::string protected_folder =
      "The game folder may be protected against changes. Move the game folder out of a "
      "protected location such as Program Files, or run Quilmarch with the rights needed to "
      "change it.";
  const Case cases[] = {
      {FileOp::Create, Cause::NoRights,
       windows ? protected_folder
               : "The folder belongs to another user. Run Quilmarch as its owner, or copy the game "
                 "folder to a place where you may write and run Quilmarch there."},
      {FileOp::Rename, Cause::NoRights,
       windows ? protected_folder
               : "The folder belongs to another user. Run Quilmarch as its owner, or copy the game "
                 "folder to a place where you may write and run Quilmarch there."},
      {FileOp::Open, Cause::NoRights,
       windows ? protected_folder
               : file + " belongs to another user, who does not let you read it. Run Quilmarch "
                        "as its owner, or copy the game folder to a place of your own and run "
                        "Quilmarch there."},
      {FileOp::Create, Cause::ReadOnly,
       windows ? file + " is marked read-only. Clear its read-only attribute (in Explorer: "
                        "Properties, Read-only), then press Yes again."
               : file + " is read-only for you. Give it write permission (chmod u+w), then press "
                        "Yes again."},
      {FileOp::Rename, Cause::Held,
       "Another program holds " + file +
           " open. Quit the game, or close the program that holds it, then press Yes again."},
      {FileOp::Create, Cause::ReadOnlyMedium,
       "The game folder is on a disk that cannot be written, such as a CD. Copy the game folder "
       "to a disk that can be written, and run Quilmarch there."},
      {FileOp::Write, Cause::DiskFull, "The disk is full. Free some space, then press Yes again."},
      {FileOp::Create, Cause::Other, ""},
      {FileOp::Open, Cause::NotFound, ""},
      {FileOp::Link, Cause::Unsupported, ""},
  };
  for (const Case& each : cases) {
    platform::FileError error = Failed(each.op, platform::sys::FaultCode(each.op));
    error.cause = each.cause;
    const std::string text = messages::NothingChanged(error);
    EXPECT_EQ(text, error.Describe() +
                        ".\n\nNothing was changed: the game's files are as they were." +
                        (each.advice.empty() ? "" : "\n\n" + each.advice));
  }
}

TEST(RunMessages, SayWhoseFileCannotBeRead) {
  platform::FileError error = platform::FileError::Of(
      FileOp::Open, "ctp2_data/german/gamedata/gl_str.txt", platform::sys::FaultCode(FileOp::Open));
  error.cause = platform::Cause::NoRights;
  const std::string text = messages::NothingChanged(error);
  if (platform::ThisSystem == platform::System::Windows) {
    EXPECT_TRUE(Says(text, "such as Program Files")) << text;
  } else {
    EXPECT_TRUE(Says(text, "'ctp2_data/german/gamedata/gl_str.txt' belongs to another user, who "
                           "does not let you read it"))
        << text;
  }
}

TEST(RunMessages, NameTheFileAnotherProgramHolds) {
  platform::FileError error = Failed(FileOp::Rename, platform::sys::FaultCode(FileOp::Rename));
  error.cause = platform::Cause::Held;
  error.held = "ctp2_data/english/gamedata/gl_str.txt";
  EXPECT_TRUE(Says(messages::NothingChanged(error),
                   "Another program holds 'ctp2_data/english/gamedata/gl_str.txt' open"));
}

TEST(RunMessages, SayWhatWasPutBack) {
  const platform::FileError error =
      Failed(FileOp::Rename, platform::sys::FaultCode(FileOp::Rename));
  const std::string text = messages::PutBack(error, false);
  EXPECT_TRUE(text.starts_with(error.Describe() + ".\n\n")) << text;
  EXPECT_TRUE(Says(text, "the game's files are as they were")) << text;
  EXPECT_FALSE(Says(text, "safely on disk")) << text;
  EXPECT_TRUE(Says(messages::PutBack(error, true), "safely on disk"));
}

// Names "t1" ... "tN".
std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i)
    names.push_back(stem + std::to_string(i));
  return names;
}

// A box names five files or strategies at most, so that it fits a small screen.
TEST(RunMessages, ListsOfMoreThanFiveNameFiveAndCountTheRest) {
  const struct {
    int count;
    std::string listed;
  } cases[] = {
      {1, "t1"},
      {2, "t1 and t2"},
      {5, "t1, t2, t3, t4 and t5"},
      {6, "t1, t2, t3, t4, t5 and 1 more"},
      {30, "t1, t2, t3, t4, t5 and 25 more"},
  };
  const platform::FileError error =
      Failed(FileOp::Rename, platform::sys::FaultCode(FileOp::Rename));
  for (const auto& each : cases) {
    SCOPED_TRACE(each.count);
    EXPECT_EQ(messages::Listed(Numbered("t", each.count)), each.listed);
    // Where the player must act on every file, the box says so by rule.
    const std::string both = messages::PutBackFailed(error, error, Numbered("t", each.count),
                                                     Numbered("t", each.count), {}, {"~t1"});
    EXPECT_NE(both.find("\n\n" + each.listed + (each.count == 1 ? " has" : " have") +
                        " the new version; " + each.listed),
              std::string::npos)
        << both;
    const std::string strategies =
        messages::Refused(messages::Refusal::MissingStrategies,
                          {0, "", "strategies.txt", Numbered("t", each.count), "", "", ""});
    EXPECT_NE(strategies.find("'strategies.txt' does not define " + each.listed + ". "),
              std::string::npos)
        << strategies;
    const std::string scenario = messages::Refused(
        messages::Refusal::ScenarioMissingStrategies,
        {0, "", "Scenarios/SAMPLE/scen0000", Numbered("t", each.count), "", "", ""});
    EXPECT_NE(scenario.find("which does not define " + each.listed + ". "), std::string::npos)
        << scenario;
  }
}

TEST(RunMessages, WhatIsInTheWayIsToldByCauseWithOneFixEach) {
  const messages::GameFolder game{"/home/player/ctp2", "player", true};
  const messages::GameFolder theirs{"/srv/ctp2", "keeper", false};
  const InTheWay civ{"ctp2_data/default/gamedata/civilisation.txt", false, Blocking::NotWritable,
                     "", "Permission denied", ""};
  const InTheWay folder{"ctp2_data/default/gamedata", true, Blocking::NotWritable, "",
                        "Permission denied", ""};
  const InTheWay roots{"ctp2_data/german/gamedata/gl_str.txt", false, Blocking::AnotherUsers,
                       "root", "Permission denied", ""};
  const InTheWay keepers{"ctp2_data/english/gamedata", true, Blocking::AnotherUsers, "keeper",
                         "Permission denied", ""};
  const InTheWay marked{"ctp2_data\\default\\aidata\\personalities.txt", false,
                        Blocking::MarkedReadOnly, "", "Access denied", ""};
  const InTheWay disk{"ctp2_data/english/gamedata/gl_str.txt", false, Blocking::ReadOnlyDisk, "",
                      "Read-only file system", ""};
  struct Case {
    const char* what;
    std::vector<InTheWay> found;
    messages::GameFolder game;
    std::vector<std::string> says;
    std::vector<std::string> never;
  };
  const Case cases[] = {
      {"one file of the player's",
       {civ},
       game,
       {"Could not write 'ctp2_data/default/gamedata/civilisation.txt': Permission denied.\n\n"
        "Nothing was changed",
        "This file is read-only for you", "(chmod -R u+w '/home/player/ctp2')"},
       {"another user", "These"}},
      {"a file and a folder of the player's",
       {civ, folder},
       game,
       {"These files and folders are read-only for you",
        "'ctp2_data/default/gamedata/civilisation.txt' and 'ctp2_data/default/gamedata'."},
       {"another user"}},
      {"a folder first",
       {folder},
       game,
       {"Could not write in 'ctp2_data/default/gamedata': ", "This folder is read-only"},
       {}},
      {"one user's and another's",
       {roots, keepers},
       game,
       {"belong to other users (root and keeper), who do not let you change them",
        "Give them to the game folder's owner (sudo chown -R player '/home/player/ctp2')"},
       {"read-only"}},
      {"another user's in a folder of another's",
       {roots},
       theirs,
       {"This file belongs to another user, root, who does not let you change it",
        "The game folder itself belongs to keeper: run Quilmarch as keeper"},
       {"chown"}},
      {"marked read-only",
       {marked},
       game,
       {"This file is marked read-only, as on a copy from a CD",
        "attrib -r /s /d in the game folder", "'/home/player/ctp2'"},
       {"chmod"}},
      {"every cause, each with its fix, in one box",
       {civ, roots, marked, disk},
       game,
       {"read-only for you", "belongs to another user, root,", "marked read-only",
        "on a disk that cannot be written, such as a CD"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string box = messages::InTheWayBox(c.found, c.game);
    for (const std::string& part : c.says)
      EXPECT_TRUE(Says(box, part)) << part << "\n" << box;
    for (const std::string& part : c.never)
      EXPECT_FALSE(Says(box, part)) << part << "\n" << box;
    EXPECT_EQ(box.find("Nothing was changed"), box.find("\n\n") + 2) << box;
  }
}

TEST(RunMessages, NotFoundIsTheGamesOwnWording) {
  EXPECT_EQ(messages::NotFound("gl_str.txt"), "File 'gl_str.txt' not found");
}

} // namespace
