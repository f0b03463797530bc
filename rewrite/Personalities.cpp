#include "rewrite/Personalities.h"

#include "personality/PersonalityName.h"

#include <string_view>

namespace {

constexpr std::string_view RecordPrefix = "PERSONALITY_";

bool IsEarlierRunsRecord(std::string_view name) {
  return name.starts_with(RecordPrefix) && IsPersonalityName(name.substr(RecordPrefix.size()));
}

} // namespace

PersonalitiesHead ReadPersonalitiesHead(Cursor& reader) {
  PersonalitiesHead head;
  int depth = 0;
  bool key_looked_for = false; // the first Description line decides, whatever it holds
  bool line_start = false;     // at a line start that lies inside the first record
  for (;;) {
    if (line_start) {
      line_start = false;
      while (IsBlank(reader.Peek()))
        reader.Skip();
      if (!key_looked_for && reader.LooksAt("Description") && IsBlank(reader.Peek(11))) {
        key_looked_for = true;
        reader.Skip(11);
        while (IsBlank(reader.Peek()))
          reader.Skip();
        head.description_key = TakeName(reader);
      }
      continue;
    }
    if (PassComment(reader)) {
      line_start = depth > 0;
      continue;
    }
    const int c = reader.Peek();
    if (c < 0)
      break;
    reader.Skip();
    if (c == '{') {
      if (++depth >= 2)
        head.nested = true;
    } else if (c == '}') {
      if (depth <= 1)
        break;
      --depth;
    } else if (c == '\n') {
      line_start = depth > 0;
    }
  }
  head.end = reader.Position();
  return head;
}

std::int64_t CopyWithoutEarlierRecords(Cursor& reader, Splice& splice) {
  int depth = 0;
  std::int64_t record_from = -1; // where the block open at the outermost level began
  // Where the run of blanks and line ends before the next name began; -1: none is open.
  std::int64_t white_from = -1;
  for (;;) {
    if (PassComment(reader)) {
      white_from = -1;
      continue;
    }
    const int c = reader.Peek();
    if (c < 0)
      break;
    if (depth > 0) {
      reader.Skip();
      depth += c == '{' ? 1 : c == '}' ? -1 : 0;
      continue;
    }
    if (IsWhite(c)) {
      if (white_from < 0)
        white_from = reader.Position();
      reader.Skip();
      continue;
    }
    if (!IsNameByte(c)) {
      if (c == '{') {
        depth = 1;
        record_from = reader.Position();
      }
      reader.Skip();
      white_from = -1;
      continue;
    }
    const std::int64_t name_from = reader.Position();
    const std::int64_t from = white_from >= 0 ? white_from : name_from;
    white_from = -1;
    const std::string name = TakeName(reader);
    // A record: the name, white, "{". Otherwise the white after the name may stand before
    // the next name.
    std::int64_t after_name = reader.Position();
    while (IsWhite(reader.Peek()))
      reader.Skip();
    if (reader.Peek() != '{') {
      if (reader.Position() > after_name)
        white_from = after_name;
      continue;
    }
    reader.Skip();
    record_from = name_from;
    if (!IsEarlierRunsRecord(name)) {
      depth = 1;
      continue;
    }
    // Passed whole, nested blocks and comments included.
    for (depth = 1; depth > 0;) {
      if (PassComment(reader))
        continue;
      const int inner = reader.Peek();
      if (inner < 0)
        return record_from;
      reader.Skip();
      depth += inner == '{' ? 1 : inner == '}' ? -1 : 0;
    }
    splice.KeepTo(from);
    splice.DropTo(reader.Position());
  }
  splice.KeepTo(reader.Position());
  return depth == 0 ? -1 : record_from;
}
