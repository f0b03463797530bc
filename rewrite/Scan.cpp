#include "rewrite/Scan.h"

#include "rewrite/Marker.h"

#include <algorithm>

void Splice::KeepTo(std::int64_t end) {
  while (source_.Tell() < end) {
    const std::string_view block = source_.Buffered();
    if (block.empty())
      return; // a failed read, recorded on the source
    const auto take =
        static_cast<std::size_t>(std::min<std::int64_t>(end - source_.Tell(), block.size()));
    out_.Write(block.substr(0, take));
    source_.Advance(take);
  }
}

void Splice::DropTo(std::int64_t end) {
  if (end > source_.Tell())
    source_.Seek(end, 0);
}

bool PassComment(Cursor& reader) {
  const int c = reader.Peek();
  if (c != '#' && !(c == '/' && reader.Peek(1) == '/'))
    return false;
  for (int next; (next = reader.Peek()) >= 0;) {
    reader.Skip();
    if (next == '\n')
      break;
  }
  return true;
}

std::string TakeName(Cursor& reader) {
  std::string name;
  for (int c; IsNameByte(c = reader.Peek()); reader.Skip())
    name += static_cast<char>(c);
  return name;
}

std::string_view LineEndOf(platform::File& file) {
  const std::int64_t lf = CopyToMarker(file, 0, "\n", platform::NoOutput);
  bool cr = lf != 0;
  if (lf > 0) {
    char before = 0;
    cr = file.Seek(lf - 1, 0) >= 0 && file.Read(&before, 1) == 1 && before == '\r';
  }
  file.Seek(0, 0);
  return cr ? "\r\n" : "\n";
}

std::string WithLineEnds(std::string text, std::string_view eol) {
  if (eol == "\r\n")
    return text;
  std::string converted;
  converted.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      converted += text[i];
  }
  return converted;
}
