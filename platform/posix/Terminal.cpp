#include "platform/Terminal.h"

namespace platform {

bool ReachTerminal() {
  return true; // stdout and stderr are wherever the program was started from
}

} // namespace platform
