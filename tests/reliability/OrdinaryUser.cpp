#include "OrdinaryUser.h"

#include "ChildProcess.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace reliability {

bool RerunAsOrdinaryUser() {
  if (geteuid() != 0)
    return false;
  namespace fs = std::filesystem;
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();

  ScratchFolder scratch;
  const fs::path temporary = fs::path(scratch.Folder()) / "tmp";
  fs::create_directory(temporary);
  ChildOptions options;
  options.args = {HandOver(scratch.Folder(), temporary, fs::read_symlink("/proc/self/exe")),
                  "--gtest_filter=" + name};
  options.as_user = Nobody;
  options.environment = {"TMPDIR=" + temporary.string()};
  const ChildOutcome outcome = RunChildProcess(options);
  // Passed, and not skipped: the child ran the test to its end.
  const bool passed = outcome.failure.empty() && outcome.exited && outcome.exit_code == 0 &&
                      outcome.output.find("[       OK ] " + name) != std::string::npos;
  EXPECT_TRUE(passed) << "as the user nobody: " << outcome.failure << "\n" << outcome.output;
  return true;
}

} // namespace reliability
