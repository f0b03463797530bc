#include "rewrite/Records.h"

std::optional<Record> RecordReader::Next() {
  std::int64_t white_from = -1; // the run of blanks and line ends before the next name
  for (;;) {
    if (PassComment(reader_)) {
      white_from = -1;
      line_start_ = true;
      continue;
    }
    const int c = reader_.Peek();
    if (c < 0)
      return std::nullopt;
    const std::int64_t position = reader_.Position();
    if (IsWhite(c)) {
      if (white_from < 0)
        white_from = position;
      line_start_ = c == '\n' || (line_start_ && IsBlank(c));
      reader_.Skip();
      continue;
    }
    if (c == '{') {
      Record block{"", position, position, false, -1};
      reader_.Skip();
      block.end = PassBody();
      line_start_ = false;
      return block;
    }
    if (!IsNameByte(c)) { // a "}" that closes nothing, or anything else
      reader_.Skip();
      white_from = -1;
      line_start_ = false;
      continue;
    }
    Record record{"", white_from >= 0 ? white_from : position, position, line_start_, -1};
    record.name = TakeName(reader_);
    line_start_ = false;
    // Not followed by a "{": the blanks after the name may stand before the next one.
    const std::int64_t after_name = reader_.Position();
    white_from = -1;
    for (int w; IsWhite(w = reader_.Peek()); reader_.Skip())
      line_start_ = w == '\n' || (line_start_ && IsBlank(w));
    if (reader_.Peek() != '{') {
      if (reader_.Position() > after_name)
        white_from = after_name;
      continue;
    }
    reader_.Skip();
    record.end = PassBody();
    line_start_ = false;
    return record;
  }
}

std::int64_t RecordReader::PassBody() {
  for (int depth = 1; depth > 0;) {
    if (PassComment(reader_))
      continue;
    const int c = reader_.Peek();
    if (c < 0)
      return -1;
    reader_.Skip();
    depth += c == '{' ? 1 : c == '}' ? -1 : 0;
  }
  return reader_.Position();
}
