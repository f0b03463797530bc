#include "rewrite/Copy.h"

#include "rewrite/Scan.h"

#include <limits>

bool CopyInto(const std::string& from, platform::File& out, platform::FileError* error) {
  platform::FileHandle source = platform::FileOpen(from, 0, error);
  if (!source)
    return false;
  Splice(*source, out).KeepTo(std::numeric_limits<std::int64_t>::max());
  platform::TakeAttributes(out, *source);
  const bool closed = source->Close();
  if (source->Error()) {
    *error = *source->Error();
    return false;
  }
  if (out.Error()) {
    *error = *out.Error();
    return false;
  }
  return closed;
}
