#pragma once

// The two operations through which every byte of the game's data files is read. Each reads
// Source forward from Start (negative: from where Source stands) to the first complete
// occurrence of Marker, byte for byte and case-sensitively, and hands what it read to Dest
// (nothing when Dest is NoOutput).
//
// CopyPastMarker: found: writes through the marker's last byte, leaves Source behind it and
//   returns that position. Not found: writes everything to the end, leaves Source at the end,
//   returns -1.
// CopyToMarker: found: writes up to the marker's first byte, leaves Source on it and returns
//   its position. Not found: as CopyPastMarker.
// An empty marker is found at once at the start position.
//
// A failed read counts as the end of the file here; it stays recorded on Source, and a failed
// write on Dest, for the caller to check.

#include "platform/File.h"

#include <cstdint>
#include <string_view>

std::int64_t CopyPastMarker(platform::File& Source, std::int64_t Start, std::string_view Marker,
                            platform::File* Dest);
std::int64_t CopyToMarker(platform::File& Source, std::int64_t Start, std::string_view Marker,
                          platform::File* Dest);
