#include "rewrite/Strategies.h"

#include "rewrite/Scan.h"

#include <string>

StrategyNames ReadDefinedStrategies(platform::File& strategies) {
  StrategyNames defined;
  Cursor reader(strategies);
  bool line_start = true;
  for (int c; (c = reader.Peek()) >= 0;) {
    if (!line_start) {
      reader.Skip();
      line_start = c == '\n';
      continue;
    }
    while (IsBlank(reader.Peek()))
      reader.Skip();
    std::string name;
    for (int n; IsNameByte(n = reader.Peek()); reader.Skip())
      name += static_cast<char>(n);
    line_start = false;
    if (name.empty())
      continue;
    // The white before the "{" may cross line ends; a name on such a line starts anew.
    bool crossed = false;
    for (int w; IsWhite(w = reader.Peek()); reader.Skip())
      crossed = crossed || w == '\n';
    if (reader.Peek() == '{') {
      if (name.starts_with("STRATEGY_"))
        defined.insert(name);
      reader.Skip();
    } else {
      line_start = crossed;
    }
  }
  return defined;
}
