// The reference's calls, in a file of their own that the fuzz build leaves without coverage
// instrumentation and without the sanitizers (see CMakeLists.txt): libFuzzer should steer by
// the real operations, the reference is the judge and not what is judged, and its
// byte-at-a-time loop costs most of each run all the same.

#include "MarkerReference.h"

std::int64_t ReferenceCall(bool past, reference::Source& source, std::int64_t start,
                           std::string_view marker, std::string* dest) {
  return past ? reference::CopyPastMarker(source, start, marker, dest)
              : reference::CopyToMarker(source, start, marker, dest);
}
