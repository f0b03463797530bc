#pragma once

// Everything the run tells the player, in one place so that the window, the tests and the
// texts agree. Every failure after the existence tests ends in one error box under
// ErrorCaption; its text says what failed and what became of the game's files.

#include "platform/File.h"

#include <cstdint>
#include <string>
#include <vector>

namespace messages {

inline constexpr const char* ErrorCaption = "Error";

// "File 'civilisation.txt' not found": the game's own wording, kept to the byte.
std::string NotFound(const std::string& name);

// A file operation failed before anything was replaced.
std::string NothingChanged(const platform::FileError& error);

// Data the run refuses to rewrite, since the result would name personalities it removes or
// cut a personality in half.
enum class Refusal {
  NoHeadAnchor,      // civilisation.txt: no CIV_PERSONALITY_MALE "..." at all
  MaleBeforeAnchor,  // civilisation.txt: the first male entry is not in that form
  FemaleMissing,     // civilisation.txt: a male entry, then the next male entry, no female between
  UnquotedValue,     // civilisation.txt: a value not quoted on its key's line
  NestedFirstRecord, // personalities.txt: the first "}" closes a block inside the first record
};
// line: where in the file the case was found, 1 for the first line; 0 when not known.
std::string Refused(Refusal why, std::int64_t line);

// A replace failed after others had succeeded: the game's files no longer match each other.
std::string ReplacedPart(const std::vector<std::string>& replaced,
                         const std::vector<std::string>& not_replaced,
                         const std::vector<std::string>& kept_temps,
                         const platform::FileError& error);

// Everything was replaced, but the system could not make the rename of name durable.
std::string NotDurable(const std::string& name, const platform::FileError& error);

// Appended when a temporary file that should have gone could not be removed.
std::string LeftBehind(const platform::FileError& error);

} // namespace messages
