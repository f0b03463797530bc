#pragma once

// Starting the run in a process of its own, the way the reliability tests need it: as another
// user, with a limit on file sizes, or traced so that it can be killed at an exact system call.
// POSIX only, like every test in this folder.

#include <cstdint>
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
};

struct ChildOutcome {
  bool exited = false; // false: ended by a signal
  int exit_code = -1;
  int signal = 0;
  std::string output;             // stdout and stderr, interleaved
  std::vector<long> system_calls; // traced: the numbers of the calls after the mark
  std::string failure;            // set when the child could not be started or traced
};

ChildOutcome RunChildProcess(const ChildOptions& options);

// A run child started with a hold (RunChild.cpp's "hold"), for the tests that act while it
// waits at a chosen operation: it is started, and followed until it says "held" or the deadline
// passes; then the test acts, and lets it go on to its end.
class HeldChild {
public:
  HeldChild(const std::vector<std::string>& args, int deadline_seconds);
  ~HeldChild(); // kills it, should it still run
  HeldChild(const HeldChild&) = delete;
  HeldChild& operator=(const HeldChild&) = delete;

  bool Held() const { return held_; }
  const std::string& Output() const { return output_; }
  // Ends it at once, as SIGKILL does: the lock it holds must go with it.
  ChildOutcome Kill();
  // Lets it go on, and waits for its end.
  ChildOutcome GoOn();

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

} // namespace reliability
