#pragma once

// The marker operations exactly as designed: one byte read at a time into a window of the last
// L bytes, every byte read gathered, a position counter that follows the reads. Slow and plain
// on purpose, over an input held in a string, so that the real operations can be compared
// against it call by call. Only tests and fuzz targets use it.

#include <cstdint>
#include <string>
#include <string_view>

namespace reference {

// An input file: its bytes and where it stands. Reads past the end deliver nothing, as do all
// reads when it is unreadable.
struct Source {
  std::string bytes;
  std::int64_t position = 0;
  bool unreadable = false;

  // FileRead of one byte: true when a byte was delivered.
  bool ReadByte(char* byte) {
    if (unreadable || position < 0 || position >= static_cast<std::int64_t>(bytes.size()))
      return false;
    *byte = bytes[static_cast<std::size_t>(position++)];
    return true;
  }
};

namespace detail {

struct Search {
  std::int64_t counter = 0; // -1 when not found
  std::string gathered;
};

// Steps 1 to 4 of both operations.
inline Search Find(Source& source, std::int64_t start, std::string_view marker) {
  Search search;
  const std::int64_t length = static_cast<std::int64_t>(marker.size());
  if (start >= 0) {
    source.position = start;
    search.counter = start;
  } else {
    search.counter = source.position;
  }
  std::string window;
  for (std::int64_t i = 0; i < length; ++i) {
    char byte;
    if (source.ReadByte(&byte))
      window += byte;
  }
  search.counter += length;
  search.gathered = window;
  while (window != marker) {
    char byte;
    if (!source.ReadByte(&byte)) {
      search.counter = -1;
      break;
    }
    window.erase(0, 1);
    window += byte;
    search.gathered += byte;
    search.counter += 1;
  }
  return search;
}

} // namespace detail

// dest null: write nothing.
inline std::int64_t CopyPastMarker(Source& source, std::int64_t start, std::string_view marker,
                                   std::string* dest) {
  detail::Search search = detail::Find(source, start, marker);
  if (dest)
    *dest += search.gathered;
  return search.counter;
}

inline std::int64_t CopyToMarker(Source& source, std::int64_t start, std::string_view marker,
                                 std::string* dest) {
  detail::Search search = detail::Find(source, start, marker);
  const bool found = search.counter >= 0;
  const std::size_t keep = found ? marker.size() : 0;
  if (dest)
    dest->append(search.gathered, 0, search.gathered.size() - keep);
  if (!found)
    return -1;
  const std::int64_t at = search.counter - static_cast<std::int64_t>(marker.size());
  source.position = at;
  return at;
}

} // namespace reference
