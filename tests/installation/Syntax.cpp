#include "Syntax.h"

#include <algorithm>
#include <optional>

namespace installation::syntax {

std::string LineEndOf(std::string_view file) {
  const std::size_t lf = file.find('\n');
  if (lf != None && (lf == 0 || file[lf - 1] != '\r'))
    return "\n";
  return "\r\n";
}

std::string WithLineEnds(std::string_view text, std::string_view eol) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find("\r\n"); at != None; at = text.find("\r\n", from)) {
    out += text.substr(from, at - from);
    out += eol;
    from = at + 2;
  }
  out += text.substr(from);
  return out;
}

std::vector<std::size_t> LineStarts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t lf = text.find('\n'); lf != None; lf = text.find('\n', lf + 1))
    starts.push_back(lf + 1);
  return starts;
}

std::size_t SkipBlanks(std::string_view text, std::size_t from) {
  while (from < text.size() && IsBlank(text[from]))
    ++from;
  return from;
}

std::string_view NameAt(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && IsNameChar(text[end]))
    ++end;
  return text.substr(std::min(from, text.size()), end - std::min(from, end));
}

bool CommentAt(std::string_view text, std::size_t at) {
  return at < text.size() &&
         (text[at] == '#' || (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '/'));
}

std::size_t CommentEnd(std::string_view text, std::size_t at) {
  const std::size_t lf = text.find('\n', at);
  return lf == None ? text.size() : lf + 1;
}

Head HeadOf(std::string_view text) {
  Head head;
  int depth = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (CommentAt(text, at)) {
      at = CommentEnd(text, at);
      continue;
    }
    if (text[at] == '{') {
      if (head.open == None)
        head.open = at;
      if (++depth >= 2)
        head.nested = true;
    } else if (text[at] == '}') {
      if (depth <= 1) {
        head.end = at + 1;
        return head;
      }
      --depth;
    }
    ++at;
  }
  head.end = text.size();
  return head;
}

Records RecordsOf(std::string_view text, std::size_t from) {
  Records found;
  int depth = 0;
  // The white run that ends at the current byte begins here (comment bytes are not white).
  std::size_t run = from;
  // The name last seen at depth 0 with nothing but white after it.
  std::optional<Record> pending;
  std::size_t current = None; // the record whose braces the scan is inside of
  for (std::size_t at = from; at < text.size();) {
    if (CommentAt(text, at)) {
      at = CommentEnd(text, at);
      run = at;
      pending.reset();
      continue;
    }
    const char c = text[at];
    if (depth > 0) {
      if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        if (current != None)
          found.records[current].end = at + 1;
        current = None;
        run = at + 1;
      }
      ++at;
      continue;
    }
    if (IsNameChar(c)) {
      const std::string_view name = NameAt(text, at);
      pending = Record{run, at, name, 0, None};
      at += name.size();
      run = at;
      continue;
    }
    if (IsWhite(c)) {
      ++at;
      continue;
    }
    if (c == '{') {
      depth = 1;
      if (pending) {
        pending->open = at;
        current = found.records.size();
        found.records.push_back(*pending);
      }
    }
    pending.reset();
    ++at;
    run = at;
  }
  found.closed = depth == 0;
  return found;
}

std::set<std::string, std::less<>> DefinedStrategies(std::string_view text) {
  std::set<std::string, std::less<>> defined;
  for (const Record& record : RecordsOf(text).records) {
    std::size_t before = record.name;
    while (before > 0 && IsBlank(text[before - 1]))
      --before;
    if (record.name_text.starts_with("STRATEGY_") && (before == 0 || text[before - 1] == '\n'))
      defined.insert(std::string(record.name_text));
  }
  return defined;
}

} // namespace installation::syntax
