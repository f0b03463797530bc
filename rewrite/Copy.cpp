#include "rewrite/Copy.h"

#include "rewrite/Scan.h"

#include <algorithm>
#include <limits>
#include <string_view>

bool CopyInto(const std::string& from, platform::File& out, platform::FileError* error) {
  platform::FileHandle source = platform::FileOpen(from, 0, error);
  if (!source)
    return false;
  const bool copied = CopyInto(*source, out, error);
  if (!source->Close() && copied) {
    *error = *source->Error();
    return false;
  }
  return copied;
}

bool CopyInto(platform::File& from, platform::File& out, platform::FileError* error) {
  from.Seek(0, 0);
  Splice(from, out).KeepTo(std::numeric_limits<std::int64_t>::max());
  platform::TakeAttributes(out, from);
  for (const platform::File* file : {&from, &out}) {
    if (file->Error()) {
      *error = *file->Error();
      return false;
    }
  }
  return true;
}

bool SameBytes(const std::string& a, const std::string& b, bool* same, platform::FileError* error) {
  platform::FileHandle first = platform::FileOpen(a, 0, error);
  if (!first)
    return false;
  platform::FileHandle second = platform::FileOpen(b, 0, error);
  if (!second)
    return false;
  *same = true;
  for (;;) {
    const std::string_view one = first->Buffered();
    const std::string_view other = second->Buffered();
    const std::size_t n = std::min(one.size(), other.size());
    if (n == 0) {
      *same = one.empty() && other.empty();
      break;
    }
    if (one.substr(0, n) != other.substr(0, n)) {
      *same = false;
      break;
    }
    first->Advance(n);
    second->Advance(n);
  }
  for (platform::File* file : {first.get(), second.get()}) {
    const bool closed = file->Close();
    if (file->Error()) {
      *error = *file->Error();
      return false;
    }
    if (!closed)
      return false;
  }
  return true;
}
