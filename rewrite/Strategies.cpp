#include "rewrite/Strategies.h"

#include "rewrite/Records.h"

#include <string>

StrategyNames ReadDefinedStrategies(platform::File& strategies) {
  StrategyNames defined;
  Cursor reader(strategies);
  RecordReader records(reader, true);
  while (const std::optional<Record> record = records.Next()) {
    if (record->at_line_start && record->name.starts_with("STRATEGY_"))
      defined.insert(record->name);
  }
  return defined;
}
