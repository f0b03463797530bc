#pragma once

// How the game's text files are cut into pieces, as far as the tests need it: line ends,
// comments, names, and the records of personalities.txt and strategies.txt. Whole-file string
// operations on std::string_view.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace installation::syntax {

inline constexpr std::size_t None = std::string_view::npos;

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
inline bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
inline bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The line end a file uses: "\n" when the byte before its first LF is not a CR, otherwise (and
// for a file without LF) "\r\n".
std::string LineEndOf(std::string_view file);
// text with every "\r\n" replaced by eol.
std::string WithLineEnds(std::string_view text, std::string_view eol);

// The positions where lines begin: 0 and every position right after an LF (the end of the
// text included when it ends with an LF).
std::vector<std::size_t> LineStarts(std::string_view text);
// from, moved past blanks.
std::size_t SkipBlanks(std::string_view text, std::size_t from);
// The name (run of name chars) starting at from; empty when none starts there.
std::string_view NameAt(std::string_view text, std::size_t from);

// A comment of personalities.txt or strategies.txt ("//" or "#") starts at at.
bool CommentAt(std::string_view text, std::size_t at);
// One past the comment that starts at at: through the next LF, or the end of the text.
std::size_t CommentEnd(std::string_view text, std::size_t at);

// The first record of personalities.txt, through the "}" that closes it (braces counted
// outside comments; a "}" at depth 1 or less closes it).
struct Head {
  std::size_t end = 0;     // one past that "}"; the text's size when none closes it
  std::size_t open = None; // its first "{" outside comments
  bool nested = false;     // a "{" inside it reached depth 2
};
Head HeadOf(std::string_view personalities);

// A record at brace depth 0: a name, white, "{", through the "}" that brings the depth back
// to 0.
struct Record {
  std::size_t white = 0; // the run of white directly before the name begins here
  std::size_t name = 0;
  std::string_view name_text;
  std::size_t open = 0;   // its "{"
  std::size_t end = None; // one past its closing "}"; None when it never closes
};
struct Records {
  std::vector<Record> records;
  bool closed = true; // the text ends at depth 0
};
// The records of text from from on, scanning outside comments; a "}" at depth 0 is passed.
Records RecordsOf(std::string_view text, std::size_t from = 0);

// The strategies a strategies.txt defines: records at depth 0 whose name begins with
// "STRATEGY_" at a line start (after blanks).
std::set<std::string, std::less<>> DefinedStrategies(std::string_view strategies);

} // namespace installation::syntax
