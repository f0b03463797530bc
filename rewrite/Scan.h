#pragma once

// Reading the game's text files a byte at a time, and copying parts of them, on top of the
// file layer's read-ahead: what the rules for records, comments and lines are built from.

#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline bool IsBlank(int c) {
  return c == ' ' || c == '\t';
}
inline bool IsWhite(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
inline bool IsNameByte(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Looks at and passes the bytes of a file from where it stands, without copying them. Any
// other reading of the file makes what a cursor saw stale: take a new one after it.
class Cursor {
public:
  explicit Cursor(platform::File& file) : file_(file) {}

  // The byte ahead bytes on from the position, or -1 beyond the end of the file (or beyond a
  // failed read, which stays recorded on the file).
  int Peek(std::size_t ahead = 0) {
    if (ahead >= view_.size())
      view_ = file_.Buffered(ahead + 1);
    return ahead < view_.size() ? static_cast<unsigned char>(view_[ahead]) : -1;
  }
  // True when the bytes from the position on begin with text.
  bool LooksAt(std::string_view text) {
    if (text.empty())
      return true;
    if (Peek(text.size() - 1) < 0)
      return false;
    return view_.substr(0, text.size()) == text;
  }
  // Passes n bytes that Peek has seen.
  void Skip(std::size_t n = 1) {
    file_.Advance(n);
    view_.remove_prefix(n);
  }
  // Passes n bytes that Peek has seen and returns them (valid until the file reads again).
  std::string_view Take(std::size_t n) {
    const std::string_view taken = view_.substr(0, n);
    Skip(taken.size());
    return taken;
  }
  // Passes the blanks from the position on and returns them.
  std::string_view TakeBlanks() {
    std::size_t n = 0;
    while (IsBlank(Peek(n)))
      ++n;
    return Take(n);
  }
  std::int64_t Position() const { return file_.Tell(); }

private:
  platform::File& file_;
  std::string_view view_;
};

// Copies a file into another in order, some stretches kept and some left out, through a
// handle of its own: the decisions can be made by a reader that runs ahead on another handle.
class Splice {
public:
  // source stands at 0.
  Splice(platform::File& source, platform::File& out) : source_(source), out_(out) {}
  // Copies the bytes from where the last stretch ended up to end.
  void KeepTo(std::int64_t end);
  // Passes the bytes from where the last stretch ended up to end.
  void DropTo(std::int64_t end);

private:
  platform::File& source_;
  platform::File& out_;
};

// At "//" or "#": passes the comment through its line end (or to the end of the file) and
// returns true. Anywhere else: false, nothing passed. The game's data files that hold records
// take both as the start of a comment.
bool PassComment(Cursor& reader);

// Passes the name (letters, digits, "_") from the position on and returns it.
std::string TakeName(Cursor& reader);

// The line end of a file as its first LF shows it: "\n" alone, or "\r\n" when a CR stands
// before it or the file has no LF at all. Leaves file at its start.
std::string_view LineEndOf(platform::File& file);

// text, written with CR LF, in the line ends eol.
std::string WithLineEnds(std::string text, std::string_view eol);
