#pragma once

// Starting the run (or a test program) in a process of its own, the way the reliability tests
// need it: as another user, with a limit on file sizes, or traced so that it can be killed at an
// exact system call or its file calls followed. POSIX only, like every test in this folder.

#include "SystemCalls.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct ChildOptions {
  std::vector<std::string> args; // args[0]: the program
  // Run as this user and group id, without supplementary groups (the tests run as root).
  std::optional<unsigned> as_user;
  // RLIMIT_FSIZE for the child, with SIGXFSZ ignored so that a write past it fails with EFBIG.
  std::optional<std::uint64_t> file_size_limit;
  // Trace the child's system calls from its start mark (see RunChild.cpp) on: record their
  // numbers, and with kill_at set, SIGKILL the child on entry to the kill_at-th of them
  // (1: the first after the mark), before the system carries it out.
  bool trace = false;
  std::optional<std::uint64_t> kill_at;
  // Trace, and decode the calls after the mark that change files or make them durable
  // (SystemCalls.h) into ChildOutcome::calls.
  bool decode = false;
  // NAME=value: set in the child's environment, in place of what it would inherit.
  std::vector<std::string> environment;
  // Signals the child is started to ignore, as nohup starts a program (SIGHUP), or a shell a
  // program in the background (SIGINT).
  std::vector<int> ignored_signals;
  // The child runs where the system refuses to rename without replacing, with this code
  // (RefusedRenames.h).
  std::optional<int> refuse_renaming_without_replacing;
};

struct ChildOutcome {
  bool exited = false; // false: ended by a signal
  int exit_code = -1;
  int signal = 0;
  std::string output;             // stdout and stderr, interleaved
  std::vector<long> system_calls; // traced: the numbers of the calls after the mark
  std::vector<TracedCall> calls;  // decoded: those calls that SystemCalls.h follows, in order
  std::string failure;            // set when the child could not be started or traced
};

ChildOutcome RunChildProcess(const ChildOptions& options);

// A run child started with a hold (RunChild.cpp's "hold"), for the tests that act while it
// waits at a chosen operation: it is started, and followed until it says "held" or the deadline
// passes; then the test acts, and lets it go on to its end.
class HeldChild {
public:
  // The signals ignored as options has them.
  HeldChild(const std::vector<std::string>& args, int deadline_seconds,
            const ChildOptions& options = {});
  ~HeldChild(); // kills it, should it still run
  HeldChild(const HeldChild&) = delete;
  HeldChild& operator=(const HeldChild&) = delete;

  bool Held() const { return held_; }
  const std::string& Output() const { return output_; }
  int Pid() const { return pid_; }
  // Sends it sig, as the system or the player would.
  void Signal(int sig);
  // Ends it at once, as SIGKILL does: the lock it holds must go with it.
  ChildOutcome Kill();
  // Lets it go on, and waits for its end.
  ChildOutcome GoOn();
  // The same, for one that might never end by itself: once deadline_seconds have passed, it is
  // killed, and the outcome's failure says so.
  ChildOutcome GoOn(int deadline_seconds);

private:
  ChildOutcome Reap(int status);

  int pid_ = -1;
  int from_ = -1; // its stdout and stderr
  int to_ = -1;   // its stdin
  std::string output_;
  bool held_ = false;
};

// The system call the child makes once, just before the run, to mark where tracing begins.
long StartMarkSystemCall();

// The unprivileged user the tests run a child as where permissions matter: they mean nothing to
// root, as whom the tests run in CI.
inline constexpr unsigned Nobody = 65534;

// Gives folder and everything in it to nobody, and returns the path of a copy of program in
// scratch that nobody may run: the build folder may lie under a home folder only root may enter.
std::string HandOver(const std::filesystem::path& scratch, const std::filesystem::path& folder,
                     const std::filesystem::path& program);

} // namespace reliability
