// The run meeting a refusal by Windows itself, as a game under Program Files meets it: the
// error box names the file and Windows' reason and suggests moving the game folder or other
// rights, and the game's files stay as they were.

#include "Fixtures.h"
#include "Installation.h"
#include "RecordingHost.h"

#include "platform/SystemFile.h"
#include "rewrite/Run.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(Win32Run, ARefusalByWindowsIsNamedWithItsReasonAndTheWayOut) {
  const installation::Files old = installation::SampleGame();
  installation::GameFolder folder(old);
  // Windows refuses to delete a folder as a file with "Access denied", the same refusal a
  // protected folder gives: here it stands where the run first clears its temporary file.
  const std::string temporary =
      std::filesystem::path(installation::TempOf(installation::PersonalitiesPath))
          .make_preferred()
          .string();
  ASSERT_TRUE(std::filesystem::create_directory(folder.Root() / temporary));

  RecordingHost host;
  RandomizationRun(host, 4242);

  const std::string text = host.OnlyError();
  ASSERT_FALSE(text.empty()) << "not reported, or more than one box";
  EXPECT_NE(text.find(temporary), std::string::npos) << text;
  EXPECT_NE(text.find(platform::sys::ErrorText(ERROR_ACCESS_DENIED)), std::string::npos) << text;
  EXPECT_NE(text.find("Move the game folder"), std::string::npos) << text;
  EXPECT_NE(text.find("rights"), std::string::npos) << text;
  EXPECT_FALSE(host.Closed());
  std::filesystem::remove(folder.Root() / temporary);
  EXPECT_EQ(folder.Now(), old);
}

} // namespace
