// The reference's calls, in a file of their own that the fuzz build leaves without coverage
// instrumentation (see CMakeLists.txt): libFuzzer should steer by the real operations, and the
// reference's byte-at-a-time loop would otherwise cost most of each run.

#include "MarkerReference.h"

std::int64_t ReferenceCall(bool past, reference::Source& source, std::int64_t start,
                           std::string_view marker, std::string* dest) {
  return past ? reference::CopyPastMarker(source, start, marker, dest)
              : reference::CopyToMarker(source, start, marker, dest);
}
