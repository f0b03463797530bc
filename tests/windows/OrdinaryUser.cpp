// Windows' read-only attribute refuses every user, administrators too: a test that needs an
// ordinary user runs as whoever started it.

#include "reliability/OrdinaryUser.h"

namespace reliability {

bool RerunAsOrdinaryUser() {
  return false;
}

} // namespace reliability
