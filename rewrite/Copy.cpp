#include "rewrite/Copy.h"

#include "rewrite/Scan.h"

#include <limits>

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
