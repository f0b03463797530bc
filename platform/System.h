#pragma once

// Which system the program runs on, for the words the player reads: a Windows player clears a
// read-only attribute in Explorer, a Linux player gives a file write permission.

namespace platform {

enum class System { Windows, Posix };
extern const System ThisSystem;

} // namespace platform
