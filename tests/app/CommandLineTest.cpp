// What the program makes of its command line: one table of what a player may type.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// What was read, in words: "yes seed=5", "restore", "" for the window; "mistake: ..." else.
std::string Read(const CommandLine& line) {
  if (!line.mistake.empty())
    return "mistake: " + line.mistake;
  std::string read;
  const auto add = [&read](bool set, const std::string& what) {
    if (set)
      read += (read.empty() ? "" : " ") + what;
  };
  add(line.yes, "yes");
  add(line.restore, "restore");
  add(line.help, "help");
  add(line.version, "version");
  add(line.seed.has_value(), "seed=" + std::to_string(line.seed.value_or(0)));
  return read;
}

struct Case {
  std::vector<std::string> arguments;
  std::string read; // what Read says; of a mistake, a part of it
};

TEST(CommandLine, ReadsWhatThePlayerAsksForAndNamesEachMistake) {
  const Case cases[] = {
      {{}, ""},
      {{"--yes"}, "yes"},
      {{"--seed", "1798916000"}, "seed=1798916000"},
      {{"--yes", "--seed", "0"}, "yes seed=0"},
      {{"--seed=4294967295", "--yes"}, "yes seed=4294967295"},
      {{"--restore"}, "restore"},
      {{"--restore", "--yes"}, "yes restore"},
      {{"--help"}, "help"},
      {{"--version"}, "version"},
      {{"--bogus"}, "mistake: '--bogus' is not an option"},
      {{"yes"}, "mistake: 'yes' is not an option"},
      {{"--seed"}, "mistake: --seed needs a number"},
      {{"--seed", "x"}, "mistake: --seed takes a whole number from 0 to 4294967295, not 'x'"},
      {{"--seed", "-1"}, "not '-1'"},
      {{"--seed", "4294967296"}, "not '4294967296'"},
      {{"--seed", "12345678901"}, "not '12345678901'"},
      {{"--seed="}, "not ''"},
      {{"--seed", "1", "--seed", "2"}, "mistake: --seed is given twice"},
      {{"--yes", "--yes"}, "mistake: --yes is given twice"},
      {{"--help", "--yes"}, "mistake: --help stands alone"},
      {{"--version", "--help"}, "stands alone"},
      {{"--restore", "--seed", "5"}, "mistake: --seed is for a run, not for --restore"},
  };
  for (const Case& c : cases) {
    std::string typed;
    for (const std::string& argument : c.arguments)
      typed += " " + argument;
    SCOPED_TRACE("quilmarch" + typed);
    const std::string read = Read(ReadCommandLine(c.arguments));
    if (c.read.starts_with("mistake: ") || c.read.starts_with("not ") || c.read == "stands alone") {
      EXPECT_TRUE(read.starts_with("mistake: ")) << read;
      EXPECT_NE(read.find(c.read.starts_with("mistake: ") ? c.read.substr(9) : c.read),
                std::string::npos)
          << read;
    } else {
      EXPECT_EQ(read, c.read);
    }
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = Usage();
  for (const char* option : {"--yes", "--seed N", "--restore", "--help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  EXPECT_EQ(VersionLine().rfind("Quilmarch ", 0), 0u);
}

} // namespace
