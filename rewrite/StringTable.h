#pragma once

// A string table (gl_str.txt) as the run rewrites it: everything through the barbarians'
// description, the new description lines, then the rest without the description lines of
// earlier runs.

#include "personality/PersonalityName.h"
#include "platform/File.h"

#include <string>
#include <string_view>
#include <vector>

// Where the new lines go.
struct TableAnchor {
  // The English main table: behind the first occurrence of this text (the barbarians'
  // description ends so); the whole file is the head when it has none.
  std::string text;
  // Every other table: behind the closing quote of the value on the first line that begins,
  // after blanks, with this key, then blanks, then a value in double quotes.
  std::string key;
};

// Copies table into out with lines (each written after a line end, eol) behind the anchor,
// and without the description lines of earlier runs behind it but those of the personalities
// in keep. False when the anchor is a key that no line holds: then the table must stay as it
// is.
bool RewriteTable(platform::File& table, platform::File& out, const TableAnchor& anchor,
                  const std::vector<std::string>& lines, std::string_view eol,
                  const PersonalityNames& keep);

// Copies the rest of a table from where it stands, leaving out every stretch from a
// description key of an earlier run ("PERSONALITY_" + a name a run gives + "_DESCRIPTION")
// that begins a line, after blanks, through that line's LF, unless the name is in keep.
void CopyWithoutEarlierDescriptions(platform::File& table, platform::File& out,
                                    const PersonalityNames& keep);
