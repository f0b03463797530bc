#pragma once

// personalities.txt as the run reads it: the first record (the barbarians'), which stays, and
// the records after it, of which those that an earlier run wrote go. Braces are counted
// outside comments ("//" or "#" through the end of the line).

#include "personality/PersonalityName.h"
#include "rewrite/Scan.h"

#include <cstdint>
#include <string>

struct PersonalitiesHead {
  // Just behind the "}" that closes the first record (a "}" at the outermost level closes
  // it too); the end of the file when none does.
  std::int64_t end = 0;
  // The first record holds blocks of its own: the community edition's layout.
  bool nested = false;
  // The barbarians' description key, from the first "Description" line of the first record;
  // empty when it has none.
  std::string description_key;
};

// True when the file from where reader stands holds a record: a name, then "{", closed by its
// "}" (braces counted outside comments).
bool HasRecord(Cursor& reader);

// Reads the head from where reader stands (the start of the file) and leaves reader behind it.
PersonalitiesHead ReadPersonalitiesHead(Cursor& reader);

// Copies the rest of the file, from where reader stands (the end of the head) to its end,
// through splice, leaving out every record named "PERSONALITY_" + a name a run gives that is
// not in keep, with the blanks and line ends directly before its name; adds every such name
// met to met. Returns -1, or, when the rest ends inside a record (whose end then cannot be
// told, so that nothing can be left out safely), the position where that record begins.
std::int64_t CopyWithoutEarlierRecords(Cursor& reader, Splice& splice, const PersonalityNames& keep,
                                       PersonalityNames* met);
