// The POSIX half of the requests to end that wait: process-wide handlers for SIGTERM, SIGINT and
// SIGHUP, which note a request while one is held, and otherwise end the program as the signal's
// default does. Any thread of the program may receive the signal (the toolkit has threads of
// its own), so the handler, not a signal mask of one thread, decides.

#include "platform/EndRequests.h"

#include <atomic>
#include <csignal>

namespace platform {
namespace {

constexpr int Requests[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> holding{0};
// The request that came while held; 0: none.
std::atomic<int> requested{0};

// Ends the program as sig would have without a handler of ours.
void EndAs(int sig) {
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(sig, &standard, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, sig);
  pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(sig);
}

void OnRequest(int sig) {
  if (holding.load() > 0) {
    int none = 0;
    requested.compare_exchange_strong(none, sig);
    return;
  }
  EndAs(sig);
}

void InstallOnce() {
  static const bool installed = [] {
    for (const int sig : Requests) {
      struct sigaction ours = {};
      ours.sa_handler = OnRequest;
      sigemptyset(&ours.sa_mask);
      for (const int other : Requests)
        sigaddset(&ours.sa_mask, other);
      ours.sa_flags = SA_RESTART;
      struct sigaction before = {};
      sigaction(sig, nullptr, &before);
      // A request the program was started to ignore (nohup) stays ignored.
      if (before.sa_handler != SIG_IGN)
        sigaction(sig, &ours, nullptr);
    }
    return true;
  }();
  (void)installed;
}

} // namespace

EndRequestsHeld::EndRequestsHeld() {
  InstallOnce();
  holding.fetch_add(1);
}

EndRequestsHeld::~EndRequestsHeld() {
  if (holding.fetch_sub(1) == 1) {
    if (const int sig = requested.exchange(0))
      EndAs(sig);
  }
}

} // namespace platform
