// On Windows a request to end reaches the program as a window message, which is not handled
// while a run holds the program's only thread: it waits by itself.

#include "platform/EndRequests.h"

namespace platform {

EndRequestsHeld::EndRequestsHeld() = default;
EndRequestsHeld::~EndRequestsHeld() = default;

} // namespace platform
