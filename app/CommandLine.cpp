/*
 * Turns the arguments into a CommandLine in one pass from left to right, then checks the
 * combinations that need the whole line. The first mistake found ends the reading, and its text
 * comes back in a result that holds nothing else. SeedOf turns the text of a seed into a number or
 * refuses it, and ReadCommandLine words the refusal. RunProgram looks at the mistake before it
 * acts on an option.
 */
#include "app/CommandLine.h"

#include "app/Version.h"

#include <limits>

namespace {

// A seed as the run log shows it: decimal digits, up to 4294967295.
std::optional<std::uint32_t> SeedOf(const std::string& text) {
  // Ten digits at most keep the sum below from overflowing: 9999999999 still fits 64 bits. Leading
  // zeros count, so 0000000007 gives 7 but an eleventh digit is refused.
  if (text.empty() || text.size() > 10)
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // 4294967296 has ten digits and gets this far; without this check the cast would wrap it to seed
  // 0.
  if (value > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

} // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // Starts from a fresh CommandLine, so flags read before the mistake are dropped.
  const auto wrong = [](const std::string& mistake) {
    CommandLine wrong_line;
    wrong_line.mistake = mistake;
    return wrong_line;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    bool* flag = argument == "--yes"       ? &line.yes
                 : argument == "--restore" ? &line.restore
                 : argument == "--help"    ? &line.help
                 : argument == "--version" ? &line.version
                                           : nullptr;
    if (flag != nullptr) {
      if (*flag)
        return wrong(argument + " is given twice.");
      *flag = true;
      continue;
    }
    std::string value;
    if (argument == "--seed") {
      if (i + 1 == arguments.size())
        return wrong("--seed needs a number: --seed 1798916000.");
      // Takes the next argument whatever it looks like: in "--seed --yes" the value is "--yes",
      // which SeedOf then refuses.
      value = arguments[++i];
    } else if (argument.starts_with("--seed=")) {
      value = argument.substr(7);
    } else {
      return wrong("'" + argument + "' is not an option of Quilmarch.");
    }
    // Tests whether a seed is present, not its value, so a first "--seed 0" counts as given.
    if (line.seed)
      return wrong("--seed is given twice.");
    line.seed = SeedOf(value);
    if (!line.seed)
      return wrong("--seed takes a whole number from 0 to 4294967295, not '" + value + "'.");
  }
  const bool asks = line.help || line.version;
  // Counts all arguments, so "--help --version" and "--yes --help" are both mistakes.
  if (asks && arguments.size() != 1)
    return wrong((line.help ? "--help" : "--version") + std::string(" stands alone."));
  if (line.restore && line.seed)
    return wrong("--seed is for a run, not for --restore.");
  return line;
}

std::string Usage() {
  return "Usage: quilmarch [--yes] [--seed N]\n"
         "       quilmarch [--yes] --restore\n"
         "       quilmarch --help | --version\n"
         "\n"
         "Quilmarch gives the computer leaders of \"Call To Power II\" new, randomly made\n"
         "personalities, by rewriting the game's civilisation.txt, personalities.txt and\n"
         "string tables (gl_str.txt). Start it in the game folder, the one that holds\n"
         "ctp2_data. It keeps the game's original files in quilmarch-backup there.\n"
         "\n"
         "Without an option it shows its window, which says what it will do and asks first.\n"
         "\n"
         "  --yes      do it at once, without the window: what the window would show in a\n"
         "             box is written here instead. Exit code 0 when every file was\n"
         "             replaced, 1 when nothing was, 2 for a mistake on the command line.\n"
         "  --seed N   draw the personalities from the number N instead of the clock: the\n"
         "             same N on the same files gives the same leaders again. Each run's\n"
         "             seed is in quilmarch-backup/runs.log.\n"
         "  --restore  put back the game's original files from quilmarch-backup (with the\n"
         "             window, after asking; with --yes, at once).\n"
         "  --help     this text.\n"
         "  --version  the program's version.\n";
}

std::string VersionLine() {
  return std::string("Quilmarch ") + ProgramVersion;
}
