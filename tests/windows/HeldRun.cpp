// The run in a process of its own, held at a chosen operation, for the Windows tests of two
// copies of the program on one game folder:
//
//   quilmarch_held_run <game folder> <seed> <operation> <n>
//
// Just before the nth operation of that kind ("create", "link", ... as the file layer names its
// kinds) it says "held" on stdout and waits until a line comes on stdin (or stdin closes), then
// goes on. Says what the run shows on stdout and ends as StdoutHost.h says; exit code 3 on a bad
// command line.

#include "StdoutHost.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

platform::FileOp hold_op = platform::FileOp::Open;
unsigned long hold_nth = 0, seen = 0;

void AtEach(platform::FileOp op, std::string_view) {
  if (op != hold_op || ++seen != hold_nth)
    return;
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

bool SetHold(const char* name, const char* nth) {
  bool known = false;
  for (int op = 0; op < platform::FileOpCount; ++op) {
    if (std::strcmp(platform::FileOpName(static_cast<platform::FileOp>(op)), name) == 0) {
      hold_op = static_cast<platform::FileOp>(op);
      known = true;
    }
  }
  hold_nth = std::strtoul(nth, nullptr, 10);
  return known && hold_nth > 0;
}

} // namespace

int main(int argc, char** argv) {
  std::error_code entered;
  if (argc == 5)
    std::filesystem::current_path(argv[1], entered);
  if (argc != 5 || entered || !SetHold(argv[3], argv[4])) {
    std::fputs("usage: quilmarch_held_run <game folder> <seed> <operation> <n>\n", stderr);
    return 3;
  }
  platform::faults::CallBeforeEach(AtEach);
  StdoutHost host;
  RandomizationRun(host, static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  return host.ExitCode();
}
