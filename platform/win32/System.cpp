#include "platform/System.h"

namespace platform {

const System ThisSystem = System::Windows;

} // namespace platform
