#include "platform/System.h"

namespace platform {

const System ThisSystem = System::Posix;

} // namespace platform
