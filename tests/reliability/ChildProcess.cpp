#include "ChildProcess.h"
#include "RefusedRenames.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace reliability {
namespace {

bool Traced(const ChildOptions& options) {
  return options.trace || options.decode;
}

// Sanitizer runtimes in the child: LeakSanitizer cannot work in a traced process (it stops the
// world with ptrace itself), and another user may not be able to read our suppressions file.
// Leaks are checked by every untraced run of the same code.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> environment;
  bool without_leak_check = Traced(options) || options.as_user.has_value();
  bool had_asan_options = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (without_leak_check && text.rfind("LSAN_OPTIONS=", 0) == 0)
      continue;
    if (without_leak_check && text.rfind("ASAN_OPTIONS=", 0) == 0) {
      text += ":detect_leaks=0";
      had_asan_options = true;
    }
    environment.push_back(text);
  }
  if (without_leak_check && !had_asan_options)
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (const std::string& setting : options.environment) {
    const std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(environment, [&](const std::string& text) { return text.starts_with(name); });
    environment.push_back(setting);
  }
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The requests to end as the child starts with them: ignored where asked (an ignored
// disposition survives exec), otherwise as a program started from a desktop has them, whatever
// the tests were started with (nohup, say). Async-signal-safe.
void StartWith(const std::vector<int>& ignored) {
  sigset_t requests;
  sigemptyset(&requests);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    signal(sig, SIG_DFL);
    sigaddset(&requests, sig);
  }
  sigprocmask(SIG_UNBLOCK, &requests, nullptr);
  for (const int sig : ignored)
    signal(sig, SIG_IGN);
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void BecomeChild(const ChildOptions& options, int output, char** argv, char** envp) {
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(output);
  StartWith(options.ignored_signals);
  if (options.file_size_limit) {
    signal(SIGXFSZ, SIG_IGN); // an ignored disposition survives exec
    rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(126);
  }
  if (options.as_user) {
    gid_t id = *options.as_user;
    if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 ||
        setresuid(*options.as_user, *options.as_user, *options.as_user) != 0)
      _exit(126);
  }
  if (options.refuse_renaming_without_replacing &&
      !RefuseRenamingWithoutReplacing(*options.refuse_renaming_without_replacing))
    _exit(126);
  if (Traced(options) && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
    _exit(126);
  execve(argv[0], argv, envp);
  _exit(127);
}

// Follows a traced child from its stop at exec to its end, or to the system call at which it
// is to be killed. Returns a description of what went wrong with the tracing, if anything.
std::string Trace(pid_t pid, const ChildOptions& options, ChildOutcome& outcome, int& status) {
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
    return "the child did not stop at exec";
  if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
    return std::string("PTRACE_SETOPTIONS: ") + std::strerror(errno);
  bool marked = false;
  bool decoded_open = false; // the last decoded call has not returned yet
  int deliver = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, deliver) != 0)
      return std::string("PTRACE_SYSCALL: ") + std::strerror(errno);
    deliver = 0;
    if (waitpid(pid, &status, 0) != pid)
      return "waitpid failed";
    if (WIFEXITED(status) || WIFSIGNALED(status))
      return {};
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      deliver = WSTOPSIG(status); // a real signal: pass it on
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0)
      return std::string("PTRACE_GET_SYSCALL_INFO: ") + std::strerror(errno);
    if (info.op == PTRACE_SYSCALL_INFO_EXIT && decoded_open) {
      outcome.calls.back().result = info.exit.rval;
      outcome.calls.back().finished = true;
      decoded_open = false;
    }
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
      continue;
    long number = static_cast<long>(info.entry.nr);
    if (!marked) {
      marked = number == StartMarkSystemCall();
      continue;
    }
    outcome.system_calls.push_back(number);
    if (options.decode) {
      const std::uint64_t(&args)[6] = info.entry.args;
      if (std::optional<TracedCall> call = DecodeAtEntry(pid, number, args)) {
        outcome.calls.push_back(std::move(*call));
        decoded_open = true;
      }
    }
    if (options.kill_at && outcome.system_calls.size() == *options.kill_at) {
      kill(pid, SIGKILL);
      if (waitpid(pid, &status, 0) != pid)
        return "waitpid after SIGKILL failed";
      return {};
    }
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char block[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;)
    text.append(block, static_cast<std::size_t>(got));
  return text;
}

} // namespace

long StartMarkSystemCall() {
  return SYS_sched_yield;
}

ChildOutcome RunChildProcess(const ChildOptions& options) {
  ChildOutcome outcome;
  std::vector<std::string> args = options.args;
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(environment);

  const char* base = std::getenv("TMPDIR");
  std::string output_path = std::string(base && *base ? base : "/tmp") + "/quilmarch-child.XXXXXX";
  int output = mkstemp(output_path.data());
  if (output < 0) {
    outcome.failure = "mkstemp failed";
    return outcome;
  }
  unlink(output_path.c_str()); // the open descriptor is all we need

  pid_t pid = fork();
  if (pid < 0) {
    close(output);
    outcome.failure = "fork failed";
    return outcome;
  }
  if (pid == 0)
    BecomeChild(options, output, argv.data(), envp.data());

  int status = 0;
  if (Traced(options)) {
    outcome.failure = Trace(pid, options, outcome, status);
    if (!outcome.failure.empty()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  } else if (waitpid(pid, &status, 0) != pid) {
    outcome.failure = "waitpid failed";
  }
  outcome.exited = WIFEXITED(status);
  outcome.exit_code = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.output = ReadAll(output);
  close(output);
  return outcome;
}

std::string HandOver(const std::filesystem::path& scratch, const std::filesystem::path& folder,
                     const std::filesystem::path& program) {
  namespace fs = std::filesystem;
  const fs::path copy = scratch / program.filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(scratch, fs::perms::owner_all | fs::perms::others_exec);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (lchown(entry.path().c_str(), Nobody, Nobody) != 0)
      ADD_FAILURE() << "chown " << entry.path();
  if (chown(folder.c_str(), Nobody, Nobody) != 0)
    ADD_FAILURE() << "chown " << folder;
  return copy.string();
}

HeldChild::HeldChild(const std::vector<std::string>& args, int deadline_seconds,
                     const ChildOptions& options) {
  int out[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0)
    return;
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  std::vector<std::string> texts = args;
  std::vector<char*> argv = Pointers(texts);
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> envp = Pointers(environment);
  pid_ = fork();
  if (pid_ == 0) {
    StartWith(options.ignored_signals);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(in[0]);
  from_ = out[0];
  to_ = in[1];
  if (pid_ < 0)
    return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_seconds);
  while (!held_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{from_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
      return;
    char block[512];
    const ssize_t got = read(from_, block, sizeof block);
    if (got <= 0)
      return; // it ended without holding
    output_.append(block, static_cast<std::size_t>(got));
    held_ = output_.find("held\n") != std::string::npos;
  }
}

HeldChild::~HeldChild() {
  if (pid_ > 0)
    Kill();
  if (from_ >= 0)
    close(from_);
  if (to_ >= 0)
    close(to_);
}

ChildOutcome HeldChild::Reap(int status) {
  pid_ = -1;
  ChildOutcome outcome;
  outcome.exited = WIFEXITED(status);
  outcome.exit_code = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  char block[4096];
  for (ssize_t got; (got = read(from_, block, sizeof block)) > 0;)
    output_.append(block, static_cast<std::size_t>(got));
  outcome.output = output_;
  return outcome;
}

void HeldChild::Signal(int sig) {
  if (pid_ > 0)
    kill(pid_, sig);
}

ChildOutcome HeldChild::Kill() {
  if (pid_ <= 0)
    return {};
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  return Reap(status);
}

ChildOutcome HeldChild::GoOn() {
  if (pid_ <= 0)
    return {};
  if (write(to_, "\n", 1) != 1) {
    // It is gone already; its end tells what became of it.
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  return Reap(status);
}

ChildOutcome HeldChild::GoOn(int deadline_seconds) {
  if (pid_ <= 0)
    return {};
  if (write(to_, "\n", 1) != 1) {
    // It is gone already; its end tells what became of it.
  }
  // Its output closes when it ends.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_seconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{from_, POLLIN, 0};
    const int polled = left.count() <= 0 ? 0 : poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR)
      continue;
    if (polled == 0) {
      ChildOutcome killed = Kill();
      killed.failure = "it did not end within " + std::to_string(deadline_seconds) + " seconds";
      return killed;
    }
    char block[512];
    const ssize_t got = read(from_, block, sizeof block);
    if (got <= 0)
      break;
    output_.append(block, static_cast<std::size_t>(got));
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  return Reap(status);
}

} // namespace reliability
