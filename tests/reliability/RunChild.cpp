// The run in a process of its own, for the reliability tests that kill it, limit it or run it
// as another user:
//
//   quilmarch_run_child <game folder> <seed>|restore [<operation> <n> <how>]...
//   <how>: signal|SIGTERM|SIGINT|SIGHUP|hold|throw|fail|unsupported|ids
//
// ("restore": the originals put back from the backup instead of a run, said the same way.)
// Reports what the run shows on stdout, one line each: "message: <text>", "error: <caption>:
// <text>", "closed". Exit code 0 when the run closed the window (it completed), 1 when it
// ended with an error box, 2 when it ended showing neither, 3 on a bad command line, 4 when
// an exception ended it ("thrown").
//
// With an operation ("rename", "link", ... as the file layer names its kinds) and n, just
// before the nth operation of that kind the child either sends itself a request to end
// ("signal": SIGTERM, as the system sends when the player logs off; SIGINT, Ctrl+C; SIGHUP,
// the terminal closed), or says "held" on stdout and waits until a line comes on stdin (or
// stdin closes) before it goes on, or throws std::bad_alloc there, as memory running out
// would; or the file layer fails that operation (fail), or fails it and every later one of its
// kind as the file system cannot do it (unsupported: no hard links, say); or (ids) it says whose
// rights it has there, "ids: <real> <effective> <saved> user, the same of the group, <groups>"
// with the supplementary groups sorted and joined with commas. The operation "any" counts
// operations of every kind.

#include "StdoutHost.h"

#include "platform/FileFaults.h"
#include "rewrite/Restore.h"
#include "rewrite/Run.h"
#include "rewrite/RunMessages.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum class Act { Request, Hold, Throw, Ids };
struct Stop {
  platform::FileOp op;
  unsigned long nth;
  Act act;
  int request;      // the signal sent, for Request
  bool any = false; // counts operations of every kind
};
std::vector<Stop> stops;
std::array<unsigned long, platform::FileOpCount> seen{};
unsigned long seen_of_any = 0;

void SayIds() {
  uid_t user[3];
  gid_t group[3];
  getresuid(&user[0], &user[1], &user[2]);
  getresgid(&group[0], &group[1], &group[2]);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  groups.resize(static_cast<std::size_t>(
      std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  std::sort(groups.begin(), groups.end());
  std::string line = "ids:";
  for (const uid_t id : user)
    line += " " + std::to_string(id);
  for (const gid_t id : group)
    line += " " + std::to_string(id);
  line += " ";
  for (std::size_t i = 0; i < groups.size(); ++i)
    line += (i ? "," : "") + std::to_string(groups[i]);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void AtEach(platform::FileOp op, std::string_view) {
  const unsigned long nth = ++seen[static_cast<int>(op)];
  const unsigned long nth_of_any = ++seen_of_any;
  for (const Stop& stop : stops) {
    if (stop.any ? stop.nth != nth_of_any : stop.op != op || stop.nth != nth)
      continue;
    if (stop.act == Act::Ids) {
      SayIds();
    } else if (stop.act == Act::Request) {
      kill(getpid(), stop.request);
    } else if (stop.act == Act::Throw) {
      throw std::bad_alloc();
    } else {
      std::fputs("held\n", stdout);
      std::fflush(stdout);
      char answer;
      while (read(STDIN_FILENO, &answer, 1) == 1 && answer != '\n') {
      }
    }
  }
}

// The request to end that how names; 0 when it names none.
int RequestOf(const char* how) {
  if (std::strcmp(how, "signal") == 0 || std::strcmp(how, "SIGTERM") == 0)
    return SIGTERM;
  if (std::strcmp(how, "SIGINT") == 0)
    return SIGINT;
  return std::strcmp(how, "SIGHUP") == 0 ? SIGHUP : 0;
}

// One <operation> <n> <how> of the command line; false when it is none.
bool Arrange(const char* name, const char* count, const char* how) {
  platform::FileOp op = platform::FileOp::Open;
  const bool any = std::strcmp(name, "any") == 0;
  bool known = any;
  for (int kind = 0; kind < platform::FileOpCount; ++kind) {
    if (std::strcmp(platform::FileOpName(static_cast<platform::FileOp>(kind)), name) == 0) {
      op = static_cast<platform::FileOp>(kind);
      known = true;
    }
  }
  const unsigned long nth = std::strtoul(count, nullptr, 10);
  if (!known || nth == 0)
    return false;
  if (any && (std::strcmp(how, "fail") == 0 || std::strcmp(how, "unsupported") == 0))
    return false; // a fault strikes one kind
  if (std::strcmp(how, "fail") == 0) {
    platform::faults::AlsoFailNth(op, nth);
  } else if (std::strcmp(how, "unsupported") == 0) {
    platform::faults::AlsoFailNth(op, nth, platform::Fault::Unsupported, 1ul << 30);
  } else if (RequestOf(how) != 0 || std::strcmp(how, "hold") == 0 ||
             std::strcmp(how, "throw") == 0 || std::strcmp(how, "ids") == 0) {
    const int request = RequestOf(how);
    stops.push_back({op, nth,
                     request != 0                    ? Act::Request
                     : std::strcmp(how, "hold") == 0 ? Act::Hold
                     : std::strcmp(how, "ids") == 0  ? Act::Ids
                                                     : Act::Throw,
                     request, any});
    platform::faults::CallBeforeEach(AtEach);
  } else {
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  bool arranged = argc >= 3 && (argc - 3) % 3 == 0;
  for (int i = 3; arranged && i < argc; i += 3)
    arranged = Arrange(argv[i], argv[i + 1], argv[i + 2]);
  if (!arranged || chdir(argv[1]) != 0) {
    std::fputs(
        "usage: quilmarch_run_child <game folder> <seed>|restore "
        "[<operation> <n> signal|SIGTERM|SIGINT|SIGHUP|hold|throw|fail|unsupported|ids]...\n",
        stderr);
    return 3;
  }
  const bool restore = std::strcmp(argv[2], "restore") == 0;
  auto seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  StdoutHost host;
  sched_yield(); // the start mark a tracing parent counts from (ChildProcess.h)
  // As the program's entry point does: caught, an exception unwinds what the run holds.
  try {
    if (!restore) {
      RandomizationRun(host, seed);
    } else {
      const RestoreReport report = RestoreOriginals();
      if (report.stop)
        host.ErrorBox(*report.stop, messages::ErrorCaption);
      if (report.completed)
        host.CloseMainWindow();
    }
  } catch (const std::bad_alloc&) {
    std::fputs("thrown\n", stdout);
    return 4;
  }
  return host.ExitCode();
}
