#pragma once

// The terminal a program started from a command line reports to: its standard output and error.

namespace platform {

// Makes stdout and stderr lead to where the player who started the program reads them, and
// tells whether they do. POSIX: always. Windows, where a program with a window gets no console
// of its own: its standard handles where they are valid (redirected to a file or a pipe, or
// given by Wine from a Linux terminal), else the console of the command line it was started
// from; false when it was started without one (from Explorer or a shortcut).
bool ReachTerminal();

} // namespace platform
