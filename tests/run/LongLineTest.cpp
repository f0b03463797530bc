// A run over a file that is one long line: each scan that looks along it for a line end, a
// quote or the end of a name must not make the file layer copy what it has read ahead ever
// again, or the run's time grows with the square of the line's length.

#include "RecordingHost.h"

#include "Fixtures.h"
#include "Installation.h"

#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace faults = platform::faults;
using installation::Files;

constexpr std::uint32_t kSeed = 77;
constexpr std::size_t kLine = 32 * 1024 * 1024;

struct Case {
  const char* name;
  std::string path;
  std::string head; // what stands before the line's kLine bytes
  char filler;
};

TEST(LongLine, IsCopiedInMemoryAFewTimesAtMostWhateverScanMeetsIt) {
  const Case cases[] = {
      // The barbarians' description key, its value never closed: looked along for the quote.
      {"a table's key without its closing quote", "ctp2_data/german/gamedata/gl_str.txt",
       "PERSONALITY_KAHN_DESCRIPTION\t\t\"", 'x'},
      // Looked along for the line end that tells the table's line ends.
      {"a table without a line end", "ctp2_data/german/gamedata/gl_str.txt", "", 'x'},
      // Behind the anchor: looked along for the next key.
      {"a key's start and a name without end behind the anchor", installation::EnglishTablePath,
       "PERSONALITY_KAHN_DESCRIPTION\t\"Bloodthirsty Murderer\"\r\nPERSONALITY_", 'A'},
      {"a leader's value without its closing quote", installation::CivilisationPath,
       "BARBARIAN {\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_KAHN", 'x'},
      {"a later leader's value without its closing quote", installation::CivilisationPath,
       "BARBARIAN {\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_KAHN\"\r\n"
       "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_KAHN\"\r\n}\r\n"
       "ROMAN {\r\n\tCIV_PERSONALITY_MALE \"PERSONALITY_",
       'x'},
      {"a later leader's value in the edition's spelling without its closing quote",
       installation::CivilisationPath,
       "BARBARIAN "
       "{\n\tPersonalityMale\t\tPERSONALITY_KAHN\n\tPersonalityFemale\tPERSONALITY_KAHN\n}\n"
       "ROMAN {\n\tPersonalityMale\t\t\"PERSONALITY_",
       'x'},
      {"a later leader's bare value in the edition's spelling", installation::CivilisationPath,
       "BARBARIAN "
       "{\n\tPersonalityMale\t\tPERSONALITY_KAHN\n\tPersonalityFemale\tPERSONALITY_KAHN\n}\n"
       "ROMAN {\n\tPersonalityMale\t\tPERSONALITY_",
       'x'},
      {"a comment before the first record", installation::PersonalitiesPath, "# ", 'x'},
      {"a record's name", installation::PersonalitiesPath, "", 'N'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files game = installation::SampleGame();
    game[c.path] = c.head + std::string(kLine, c.filler);
    const std::size_t size = game[c.path].size();
    installation::GameFolder folder(game);
    game = {}; // the folder holds it now

    faults::Reset();
    RecordingHost host;
    RandomizationRun(host, kSeed);
    const std::uint64_t copied = faults::Copied();
    faults::Reset();
    EXPECT_FALSE(host.shown.empty()) << "the run told nothing";
    EXPECT_LE(copied, 3 * size) << copied << " bytes copied in memory for a file of " << size;
  }
}

} // namespace
