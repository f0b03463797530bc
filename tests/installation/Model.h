#pragma once

// A model of what one run does to a whole installation, worked out with plain string
// operations on whole files. It draws its personalities from RandomSource seeded the same way
// as the run, so for the same installation and seed it must agree with the real run byte for
// byte. It shares no code with the run: it can only be wrong in its own ways.

#include "Installation.h"

#include "personality/TPerson.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace installation {

enum class Outcome {
  Completed,
  NotFound,                    // one of the three main files is missing
  NoHeadAnchor,                // civilisation.txt: no barbarians' male entry
  MaleBeforeAnchor,            // a male key before CIV_PERSONALITY_MALE "
  FemaleMissing,               // a male entry follows a processed male entry with no female
  UnquotedValue,               // original spelling: a value not quoted on its key's line
  MissingValue,                // edition spelling: a key without a value on its line
  BothSpellings,               // civilisation.txt spells leader keys both ways
  UnclosedRecord,              // personalities.txt: a record after the first never closes
  ScenarioWithoutCivilisation, // a scenario with its own personalities.txt, no civilisation.txt
  MissingStrategies,           // nested layout: strategies.txt missing or lacking a strategy
  ScenarioMissingStrategies,   // nested layout: a scenario's strategies.txt lacks one
  NoRecord,                    // personalities.txt: no record that closes
  BackupInTheWay,              // a file where the backup needs a folder
};
const char* Describe(Outcome outcome);

struct Result {
  Outcome outcome = Outcome::Completed;
  // After the run: the old files unless Completed; and, once the run is past the existence
  // tests, the lock file in the backup, and, once it completes, the copies kept there of the
  // files it replaced that had none.
  Files files;
  int generated = 0; // personalities drawn, duplicates included
  int distinct = 0;  // records and description lines written
  // What a refusal names: the missing file's name, the scenario folder, the missing strategies.
  std::string subject;
  // The files the run replaces, in its order: the English table, every other table it writes
  // by path, personalities.txt, civilisation.txt. Empty unless Completed.
  std::vector<std::string> written;
};

// One run with seed on the installation old.
Result Model(const Files& old, std::uint32_t seed);

// What restoring the backup leaves after the completed run on old: every file it wrote as it
// was in old, the backup as the run left it.
Files Restored(const Files& old, const Result& run);

// The pieces of the model, for its own tests.
namespace model {

// The flat record of a personality (the Part's block), in line ends eol.
std::string FlatRecord(const TPerson& person, std::string_view eol);
// The record of a personality with the strategy blocks its traits call for, in the edition's
// order and columns, naming island as its island strategy.
std::string NestedRecord(const TPerson& person, std::string_view eol, std::string_view island);
// "  Block {  Strategy NAME  Priority N  }" in the edition's columns.
std::string StrategyLine(std::string_view block, std::string_view strategy, int priority);
// The island strategy for the person's Discovery: its own where the main strategies.txt
// defines it, else STRATEGY_ISLAND_NATION.
std::string IslandStrategy(const TPerson& person,
                           const std::set<std::string, std::less<>>& main_strategies);
// E + "PERSONALITY_<N>_DESCRIPTION \"<label>\"", for the table at path.
std::string DescriptionLine(const TPerson& person, std::string_view eol, std::string_view path);

// Record names ("PERSONALITY_" + a name).
using Names = std::set<std::string, std::less<>>;
// The rest of personalities.txt without the records of earlier runs but those named in keep;
// nullopt when it ends inside braces. The names of the earlier runs' records go to met.
std::optional<std::string> WithoutEarlierRecords(std::string_view rest, const Names& keep,
                                                 Names* met);
// The rest of a string table (behind its anchor) without the description lines of earlier
// runs but those of the records named in keep.
std::string WithoutEarlierLines(std::string_view rest, const Names& keep);
// Whether the file at path (civilisation.txt, personalities.txt or a string table) is as the
// game installed it: it names no generated personality, holds no generated record, or has no
// line that begins, after blanks, with a generated description key.
bool IsOriginal(const std::string& path, std::string_view content);
// The barbarians' description key, from the first record of personalities.txt; empty when
// there is none.
std::string BarbariansKey(std::string_view personalities);
// One past the closing quote of the anchor line of a table other than the English main one;
// std::string_view::npos when it has none.
std::size_t AnchorEnd(std::string_view table, std::string_view key);

// Every string table a run writes besides the English main one, in the order it replaces them.
std::vector<std::string> OtherTables(const Files& files);

} // namespace model
} // namespace installation
