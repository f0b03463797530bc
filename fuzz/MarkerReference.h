#pragma once

#include "markers/ReferenceMarker.h"

// CopyPastMarker (past) or CopyToMarker of the reference.
std::int64_t ReferenceCall(bool past, reference::Source& source, std::int64_t start,
                           std::string_view marker, std::string* dest);
