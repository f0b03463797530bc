#pragma once

// The longest texts that the run's boxes can show, as the run builds them: a replace that
// failed among thirty string tables, strategies lacking by the dozen, damaged data with its
// line, a folder that refused. For the tests that every box fits a small screen.

#include <string>
#include <vector>

struct LongBox {
  std::string name; // what happened, for a test's report
  std::string text;
};

// Paths with the platform's separator, as the run names files.
std::vector<LongBox> LongestBoxes();
