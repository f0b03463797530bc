// The run in a process of its own, for the reliability tests that kill it, limit it or run it
// as another user:
//
//   quilmarch_run_child <game folder> <seed>
//
// Reports what the run shows on stdout, one line each: "message: <text>", "error: <caption>:
// <text>", "closed". Exit code 0 when the run closed the window (it completed), 1 when it
// ended with an error box, 2 when it ended showing neither, 3 on a bad command line.

#include "rewrite/Run.h"

#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <unistd.h>

namespace {

class StdoutHost : public RunHost {
public:
  void ShowMessage(const std::string& text) override { Line("message: " + text); }
  void ErrorBox(const std::string& text, const std::string& caption) override {
    Line("error: " + caption + ": " + text);
    errors_ = true;
  }
  void CloseMainWindow() override {
    Line("closed");
    closed_ = true;
  }
  int ExitCode() const { return closed_ && !errors_ ? 0 : errors_ ? 1 : 2; }

private:
  static void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout); // what was shown must survive a SIGKILL right after it
  }
  bool closed_ = false;
  bool errors_ = false;
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 3 || chdir(argv[1]) != 0) {
    std::fputs("usage: quilmarch_run_child <game folder> <seed>\n", stderr);
    return 3;
  }
  auto seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  StdoutHost host;
  sched_yield(); // the start mark a tracing parent counts from (ChildProcess.h)
  RandomizationRun(host, seed);
  return host.ExitCode();
}
