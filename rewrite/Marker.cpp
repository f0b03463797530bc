#include "rewrite/Marker.h"

namespace {

using platform::File;

enum class Through { MarkerStart, MarkerEnd };

// Where both operations begin: Start when it is 0 or more (Source is moved there), otherwise
// wherever Source stands.
std::int64_t FixStart(File& Source, std::int64_t Start) {
  if (Start < 0)
    return Source.Tell();
  Source.Seek(Start, 0); // a failure stays recorded on Source, whose reads then deliver nothing
  return Start;
}

void Put(File* Dest, std::string_view bytes) {
  if (Dest != platform::NoOutput && !bytes.empty())
    Dest->Write(bytes);
}

// Scans Source from where it stands for the first complete occurrence of a non-empty Marker,
// a block at a time. Each block is searched whole; of a block without the marker all but its
// last L - 1 bytes are written and passed, as those bytes may begin an occurrence that the
// next block completes, and the handle keeps them at the front of the next block. Returns the
// occurrence's position and leaves Source at its start or end as asked, having written
// everything before that point; or returns -1 at the end of the file (or at a failed read)
// with everything written.
std::int64_t Scan(File& Source, std::string_view Marker, File* Dest, Through through) {
  const std::size_t length = Marker.size();
  for (;;) {
    const std::string_view block = Source.Buffered(length);
    if (block.size() < length) {
      Put(Dest, block);
      Source.Advance(block.size());
      return -1;
    }
    const std::size_t at = block.find(Marker);
    if (at != std::string_view::npos) {
      const std::int64_t position = Source.Tell() + static_cast<std::int64_t>(at);
      const std::size_t passed = through == Through::MarkerEnd ? at + length : at;
      Put(Dest, block.substr(0, passed));
      Source.Advance(passed);
      return position;
    }
    const std::size_t passed = block.size() - (length - 1);
    Put(Dest, block.substr(0, passed));
    Source.Advance(passed);
  }
}

} // namespace

std::int64_t CopyPastMarker(platform::File& Source, std::int64_t Start, std::string_view Marker,
                            platform::File* Dest) {
  const std::int64_t start = FixStart(Source, Start);
  if (Marker.empty())
    return start;
  const std::int64_t found = Scan(Source, Marker, Dest, Through::MarkerEnd);
  return found < 0 ? -1 : found + static_cast<std::int64_t>(Marker.size());
}

std::int64_t CopyToMarker(platform::File& Source, std::int64_t Start, std::string_view Marker,
                          platform::File* Dest) {
  const std::int64_t start = FixStart(Source, Start);
  if (Marker.empty())
    return start;
  return Scan(Source, Marker, Dest, Through::MarkerStart);
}
