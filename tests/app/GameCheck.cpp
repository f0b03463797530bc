// game_check: the end-to-end tests' judge of a game folder after the program has run in it.
//   game_check rewritten BEFORE AFTER FIRST_SEED LAST_SEED
//       AFTER is exactly what a run seeded with a number from FIRST_SEED to LAST_SEED makes of
//       BEFORE (the program seeds with the clock's seconds since 1970: pass the times just
//       before it started and just after it ended)
//   game_check rewritten BEFORE AFTER
//       AFTER looks like a completed run's result: the same files, some changed, no temporary
//       file, and every way to play BEFORE that loaded still loads
//   game_check unchanged BEFORE AFTER   every file of AFTER is BEFORE's, to the byte
//   game_check sample FOLDER [original|edition|2004]   writes a fixture installation
// Prints what is wrong and exits 1, or exits 0; 2 for a wrong command line.

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

int Usage() {
  std::cerr << "usage: game_check rewritten BEFORE AFTER [FIRST_SEED LAST_SEED]\n"
               "       game_check unchanged BEFORE AFTER\n"
               "       game_check sample FOLDER [original|edition|2004]\n";
  return 2;
}

std::optional<std::uint32_t> SeedOf(const char* text) {
  try {
    std::size_t used = 0;
    const unsigned long long value = std::stoull(text, &used);
    if (used != std::strlen(text) || value > 0xffffffffull)
      return std::nullopt;
    return static_cast<std::uint32_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int Judge(int argc, char** argv) {
  const std::string verb = argv[1];
  if (verb == "sample" && (argc == 3 || argc == 4)) {
    const std::string which = argc == 4 ? argv[3] : "original";
    if (which == "original")
      installation::Write(installation::OriginalRelease(), argv[2]);
    else if (which == "edition")
      installation::Write(installation::CommunityEdition(), argv[2]);
    else if (which == "2004")
      installation::Write(installation::Community2004(), argv[2]);
    else
      return Usage();
    return 0;
  }
  const bool rewritten = verb == "rewritten" && (argc == 4 || argc == 6);
  if (!rewritten && !(verb == "unchanged" && argc == 4))
    return Usage();
  const installation::Files before = installation::Read(argv[2]);
  const installation::Files after = installation::Read(argv[3]);
  std::vector<std::string> problems;
  if (rewritten && argc == 6) {
    const std::optional<std::uint32_t> first = SeedOf(argv[4]), last = SeedOf(argv[5]);
    // A run takes seconds, so a longer range is a mistake on the command line.
    if (!first || !last || *first > *last || *last - *first > 100000)
      return Usage();
    std::uint32_t seed = 0;
    problems = installation::NotRewrittenWithSeed(before, after, *first, *last, &seed);
    if (problems.empty())
      std::cout << "game_check: rewritten with seed " << seed << '\n';
  } else {
    problems = rewritten ? installation::NotRewritten(before, after)
                         : installation::NotUnchanged(before, after);
  }
  for (const std::string& problem : problems)
    std::cerr << "game_check: " << problem << '\n';
  return problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return Usage();
  try {
    return Judge(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "game_check: " << error.what() << '\n';
    return 1;
  }
}
