// The judge of game folders must catch a wrong result, or the window's tests and the
// end-to-end test would pass whatever the program did. Each case spoils one aspect of a real
// run's result and expects a complaint.

#include "GameFolder.h"

#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

class SilentHost : public RunHost {
public:
  void ShowMessage(const std::string&) override { ++Messages; }
  void ErrorBox(const std::string&, const std::string&) override { ++Messages; }
  void CloseMainWindow() override { Closed = true; }
  int Messages = 0;
  bool Closed = false;
};

const fs::path& Civilisation() { return gamefolder::DataFiles()[0]; }
const fs::path& Personalities() { return gamefolder::DataFiles()[1]; }
const fs::path& Strings() { return gamefolder::DataFiles()[2]; }

void Overwrite(const fs::path& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

// Replaces the first occurrence of What in the file with With.
void Replace(const fs::path& Path, const std::string& What, const std::string& With) {
  std::string Bytes = gamefolder::Read(Path);
  const std::size_t At = Bytes.find(What);
  ASSERT_NE(At, std::string::npos) << What;
  Bytes.replace(At, What.size(), With);
  Overwrite(Path, Bytes);
}

class GameFolderTest : public testing::Test {
protected:
  void SetUp() override {
    Root = fs::temp_directory_path() /
           ("quilmarch-judge-" + std::to_string(std::rand()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    gamefolder::WriteSample(Before());
    gamefolder::WriteSample(After());
  }
  void TearDown() override { fs::remove_all(Root); }

  fs::path Before() const { return Root / "before"; }
  fs::path After() const { return Root / "after"; }

  void RunInAfter() {
    const fs::path Saved = fs::current_path();
    fs::current_path(After());
    SilentHost Host;
    RandomizationRun(Host, 12345);
    fs::current_path(Saved);
    ASSERT_TRUE(Host.Closed);
    ASSERT_EQ(Host.Messages, 0);
  }

  fs::path Root;
};

TEST_F(GameFolderTest, ARealRunIsConsistentAndChangesTheFiles) {
  RunInAfter();
  EXPECT_TRUE(gamefolder::RewriteProblems(Before(), After()).empty());
  EXPECT_FALSE(gamefolder::ChangeProblems(Before(), After()).empty());
}

TEST_F(GameFolderTest, UntouchedFilesAreUnchangedButNotRewritten) {
  EXPECT_TRUE(gamefolder::ChangeProblems(Before(), After()).empty());
  EXPECT_FALSE(gamefolder::RewriteProblems(Before(), After()).empty());
}

TEST_F(GameFolderTest, EverySpoiledResultIsCaught) {
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> Spoils = {
      {"a byte outside the entries",
       [](const fs::path& Game) { Replace(Game / Civilisation(), "Old Arno", "Old Arne"); }},
      {"an entry left with its old value",
       [](const fs::path& Game) {
         std::string Bytes = gamefolder::Read(Game / Civilisation());
         const std::size_t Entry = Bytes.rfind("CIV_PERSONALITY_FEMALE \"PERSONALITY_");
         Bytes.replace(Entry, Bytes.find('"', Entry + 24) - Entry,
                       "CIV_PERSONALITY_FEMALE \"PERSONALITY_WARLORD");
         Overwrite(Game / Civilisation(), Bytes);
       }},
      {"the barbarians' personality changed",
       [](const fs::path& Game) {
         Replace(Game / Personalities(), "Exploration: Wide", "Exploration: Narrow");
       }},
      {"a block missing",
       [](const fs::path& Game) {
         std::string Bytes = gamefolder::Read(Game / Personalities());
         Bytes.erase(Bytes.rfind("\r\n\r\nPERSONALITY_"));
         Overwrite(Game / Personalities(), Bytes);
       }},
      {"an old block kept",
       [](const fs::path& Game) {
         std::ofstream(Game / Personalities(), std::ios::binary | std::ios::app)
             << "\r\n\r\nPERSONALITY_SCHOLAR{\r\n}";
       }},
      {"a description line missing",
       [](const fs::path& Game) {
         std::string Bytes = gamefolder::Read(Game / Strings());
         const std::size_t Line = Bytes.find("\r\nPERSONALITY_", Bytes.find("Murderer\""));
         Bytes.erase(Line, Bytes.find('"', Bytes.find('"', Line) + 1) + 1 - Line);
         Overwrite(Game / Strings(), Bytes);
       }},
      {"an old description kept",
       [](const fs::path& Game) {
         Replace(Game / Strings(), "FAREWELL_TEXT",
                 "PERSONALITY_MERCHANT_DESCRIPTION \"Counts every coin\"\r\nFAREWELL_TEXT");
       }},
      {"a string behind the descriptions lost",
       [](const fs::path& Game) { Replace(Game / Strings(), "LAST_TEXT \"The end\"", ""); }},
      {"a temporary file left",
       [](const fs::path& Game) {
         fs::copy_file(Game / Strings(), Game / Strings().parent_path() / "~gl_str.txt");
       }},
  };
  RunInAfter();
  const fs::path Spoiled = Root / "spoiled";
  for (const auto& [What, Spoil] : Spoils) {
    fs::remove_all(Spoiled);
    fs::copy(After(), Spoiled, fs::copy_options::recursive);
    Spoil(Spoiled);
    EXPECT_FALSE(gamefolder::RewriteProblems(Before(), Spoiled).empty()) << What;
  }
}

TEST_F(GameFolderTest, ChangesAreCaught) {
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> Changes = {
      {"one byte", [](const fs::path& Game) { Replace(Game / Strings(), "Welcome", "welcome"); }},
      {"a file missing", [](const fs::path& Game) { fs::remove(Game / Personalities()); }},
      {"a temporary file",
       [](const fs::path& Game) {
         Overwrite(Game / Civilisation().parent_path() / "~civilisation.txt", "");
       }},
  };
  for (const auto& [What, Change] : Changes) {
    gamefolder::WriteSample(After());
    fs::remove_all(After() / "ctp2_data" / "default" / "gamedata" / "~civilisation.txt");
    Change(After());
    EXPECT_FALSE(gamefolder::ChangeProblems(Before(), After()).empty()) << What;
  }
}

} // namespace
