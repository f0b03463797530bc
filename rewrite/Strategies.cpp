#include "rewrite/Strategies.h"

#include "rewrite/Scan.h"

#include <string>

StrategyNames ReadDefinedStrategies(platform::File& strategies) {
  StrategyNames defined;
  Cursor reader(strategies);
  int depth = 0;
  bool line_start = true; // nothing but blanks since the start of the line
  for (;;) {
    if (PassComment(reader)) {
      line_start = true;
      continue;
    }
    const int c = reader.Peek();
    if (c < 0)
      return defined;
    if (depth > 0 || !IsNameByte(c)) {
      reader.Skip();
      depth += c == '{' ? 1 : c == '}' && depth > 0 ? -1 : 0;
      line_start = c == '\n' || (line_start && IsBlank(c));
      continue;
    }
    const bool at_line_start = line_start;
    const std::string name = TakeName(reader);
    line_start = false;
    while (IsWhite(reader.Peek())) {
      line_start = reader.Peek() == '\n' || (line_start && IsBlank(reader.Peek()));
      reader.Skip();
    }
    if (reader.Peek() == '{' && at_line_start && name.starts_with("STRATEGY_"))
      defined.insert(name);
  }
}
