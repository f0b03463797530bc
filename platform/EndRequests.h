#pragma once

// Requests to end the program that must wait: while a run replaces the game's files, ending
// halfway would leave new and old files side by side. While an EndRequestsHeld lives, a
// request to end (on POSIX SIGTERM, SIGINT and SIGHUP: the player logging off, a terminal
// closed, Ctrl+C) is noted; when the last one goes, the program ends as the request asked,
// without a word. Outside, a request ends the program at once, as it always did.
//
// On Windows nothing is needed: the run holds the program's only thread and no message is
// handled during it, so a request to end waits by itself.

namespace platform {

class EndRequestsHeld {
public:
  EndRequestsHeld();
  ~EndRequestsHeld();
  EndRequestsHeld(const EndRequestsHeld&) = delete;
  EndRequestsHeld& operator=(const EndRequestsHeld&) = delete;
};

} // namespace platform
