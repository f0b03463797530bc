#include "rewrite/Personalities.h"

#include "personality/PersonalityName.h"
#include "rewrite/Records.h"

#include <string_view>

namespace {

constexpr std::string_view RecordPrefix = "PERSONALITY_";

// The name a run gave the record, or nothing.
std::string_view EarlierRunsName(std::string_view record) {
  if (!record.starts_with(RecordPrefix) || !IsPersonalityName(record.substr(RecordPrefix.size())))
    return {};
  return record.substr(RecordPrefix.size());
}

} // namespace

bool HasRecord(Cursor& reader) {
  RecordReader records(reader, true);
  while (const std::optional<Record> record = records.Next()) {
    if (!record->name.empty() && record->end >= 0)
      return true;
  }
  return false;
}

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

std::int64_t CopyWithoutEarlierRecords(Cursor& reader, Splice& splice, const PersonalityNames& keep,
                                       PersonalityNames* met) {
  RecordReader records(reader, false); // the rest begins behind the head's "}"
  while (const std::optional<Record> record = records.Next()) {
    if (record->end < 0)
      return record->name_from;
    const std::string_view name = EarlierRunsName(record->name);
    if (name.empty())
      continue;
    met->emplace(name);
    if (!keep.contains(name)) {
      splice.KeepTo(record->white_from);
      splice.DropTo(record->end);
    }
  }
  splice.KeepTo(reader.Position());
  return -1;
}
