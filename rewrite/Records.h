#pragma once

// The record syntax of personalities.txt and strategies.txt: at the outermost level a record is
// a name (letters, digits, "_"), blanks or line ends, and a "{"; it ends at the "}" that closes
// it. Braces are counted outside comments ("//" or "#" through the end of the line), whose
// bytes are never part of a name or of the blanks before one.

#include "rewrite/Scan.h"

#include <cstdint>
#include <optional>
#include <string>

struct Record {
  std::string name;            // empty for a block that no name opens
  std::int64_t white_from = 0; // where the blanks and line ends directly before the name begin
  std::int64_t name_from = 0;  // where the name (or the nameless block's "{") begins
  bool at_line_start = false;  // only blanks stand between the start of its line and the name
  std::int64_t end = -1;       // just behind its closing "}"; -1 when the file ends inside it
};

// Reads the records of a file one after another, from where its cursor stands.
class RecordReader {
public:
  RecordReader(Cursor& reader, bool at_line_start) : reader_(reader), line_start_(at_line_start) {}

  // The next record, its body passed; nullopt at the end of the file.
  std::optional<Record> Next();

private:
  // Behind a record's "{": passes its body through the closing "}" and returns where that
  // ends, or -1 at the end of the file.
  std::int64_t PassBody();

  Cursor& reader_;
  bool line_start_;
};
