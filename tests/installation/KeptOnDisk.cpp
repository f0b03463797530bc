#include "Storage.h"

namespace installation {

const Storage& TestStorage = DiskStorage;

} // namespace installation
