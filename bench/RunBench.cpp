// The whole randomization run on synthetic installations made here, against a plain copy of
// every file it writes, flushed to disk the same way, and as the number of leaders grows. The
// installations come in both data layouts, with the English table only or with string tables
// of four more languages and a scenario. A later run (BM_Run: the originals are kept already)
// and a first one (BM_FirstRun: it copies every file into the backup), and a later run on a
// file system without second names for files (BM_RunWithoutLinks: copies stand in for them).
// A table that is one long line (BM_RunSingleLineTable: the time per MiB at 8, 32, 128 MiB).
//
//   run_bench [benchmark options]        the timings
//   run_bench --once MiB [edition] [tables]
//                                        one run on an installation whose tables have MiB MiB
//                                        each, nothing else: for measuring peak memory from
//                                        outside (bench/run-memory)

#include "Installation.h"
#include "Names.h"
#include "platform/FileFaults.h"
#include "rewrite/Run.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct QuietHost : RunHost {
  bool closed = false;
  std::string trouble;
  void ShowMessage(const std::string& text) override { trouble += text; }
  void ErrorBox(const std::string& text, const std::string&) override { trouble += text; }
  void CloseMainWindow() override { closed = true; }
};

enum class Layout { Original, Edition };

// The tables besides the English one when a game has several: four languages and a scenario
// that plays with the game's personalities.
const char* const OtherTables[] = {
    "ctp2_data/french/gamedata/gl_str.txt", "ctp2_data/german/gamedata/gl_str.txt",
    "ctp2_data/italian/gamedata/gl_str.txt", "ctp2_data/spanish/gamedata/gl_str.txt",
    "Scenarios/BENCH/scen0000/english/gamedata/gl_str.txt"};

std::string Record(const std::string& name, int number, Layout layout, const char* eol) {
  const bool edition = layout == Layout::Edition;
  std::string record = name + "\t#" + std::to_string(number) + "\t" + eol + "{\t" + eol;
  record += "\tCIV_LEADER_NAME " + name + "_LEADERM_NAME\t" + eol;
  record += "\tCIV_LEADER_NAME_FEMALE " + name + "_LEADERF_NAME\t" + eol;
  record += edition ? std::string("\tPersonalityMale\t\tPERSONALITY_WARLORD") + eol +
                          "\tPersonalityFemale\tPERSONALITY_SCHOLAR" + eol
                    : std::string("\tCIV_PERSONALITY_MALE \"PERSONALITY_WARLORD\"") + eol +
                          "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_SCHOLAR\"" + eol;
  record += "\tCIV_COUNTRY " + name + "_COUNTRY_NAME\t" + eol;
  record += "\tCIV_CITY_STYLE 2\t" + std::string(eol);
  for (int city = 1; city <= 4; ++city)
    record += "\tCIV_CITY_NAME " + name + "_CITY_" + std::to_string(city) + "\t" + eol;
  return record + "}" + eol + eol;
}

std::string Personality(const char* name, Layout layout, const char* eol) {
  std::string record = std::string("PERSONALITY_") + name + " {" + eol;
  if (layout == Layout::Edition)
    record += std::string("  DefaultStrategy STRATEGY_MILITARIST_DEFAULT") + eol +
              "  FullAttackStrategy       {  Strategy STRATEGY_ATTACK            Priority 250  }" +
              eol;
  return record + "  Exploration: Wide" + eol + "  ThreatFollowThrough 0.5" + eol +
         "  Description PERSONALITY_" + name + "_DESCRIPTION" + eol + "}" + eol + eol;
}

// Writes a table of at least bytes in pieces, so that making the folder does not itself need
// the file in memory.
void WriteTable(const fs::path& path, std::int64_t bytes, const char* eol) {
  fs::create_directories(path.parent_path());
  std::ofstream table(path, std::ios::binary);
  std::string piece = std::string("GAME_TITLE\t\t\"Bench\"") + eol +
                      "PERSONALITY_KAHN_DESCRIPTION\t\t\"Raider and Murderer\"" + eol +
                      "PERSONALITY_WARLORD_DESCRIPTION\t\t\"Conqueror\"" + eol +
                      "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Seeker\"" + eol;
  std::int64_t written = 0;
  for (int line = 0; written < bytes; ++line) {
    piece += "ADVANCE_FILLER_" + std::to_string(line) + "\t\t\t\"A string of the game\"" + eol;
    if (piece.size() >= 1 << 16 || written + std::int64_t(piece.size()) >= bytes) {
      table << piece;
      written += std::int64_t(piece.size());
      piece.clear();
    }
  }
}

// A game folder of its own in the temporary folder, the working directory while it exists.
class BenchGame {
public:
  // leaders: civilisations after the barbarians; table: size of each string table in bytes.
  BenchGame(int leaders, std::int64_t table, Layout layout, bool other_tables)
      : previous_(fs::current_path()),
        root_(fs::temp_directory_path() / ("quilmarch-bench-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::current_path(root_);
    const char* eol = layout == Layout::Edition ? "\n" : "\r\n";

    written_ = {installation::CivilisationPath, installation::PersonalitiesPath,
                installation::EnglishTablePath};
    fs::create_directories(fs::path(installation::CivilisationPath).parent_path());
    std::ofstream civ(installation::CivilisationPath, std::ios::binary);
    civ << "\t##\tcivilisation.txt\t" << eol << leaders + 1 << "\t## civilisations\t" << eol << eol;
    civ << Record("BARBARIAN", 1, layout, eol);
    for (int i = 0; i < leaders; ++i)
      civ << Record("PEOPLE" + std::to_string(i), i + 2, layout, eol);

    fs::create_directories(fs::path(installation::PersonalitiesPath).parent_path());
    std::ofstream pers(installation::PersonalitiesPath, std::ios::binary);
    pers << "# 3" << eol << "// the barbarians first" << eol;
    for (const char* name : {"KAHN", "WARLORD", "SCHOLAR"})
      pers << Personality(name, layout, eol);

    if (layout == Layout::Edition) {
      std::ofstream strategies(installation::StrategiesPath, std::ios::binary);
      std::vector<std::string> names = installation::StrategiesAlwaysNamed();
      names.insert(names.end(), installation::IslandStrategies().begin(),
                   installation::IslandStrategies().end());
      for (const std::string& name : names)
        strategies << name << " {" << eol << "  Priority 1" << eol << "}" << eol;
    }
    WriteTable(installation::EnglishTablePath, table, eol);
    if (other_tables) {
      for (const char* path : OtherTables) {
        WriteTable(path, table, eol);
        written_.push_back(path);
      }
    }
  }

  ~BenchGame() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(root_, ignored);
  }

  // The files a run writes.
  const std::vector<std::string>& Written() const { return written_; }

  std::int64_t Bytes() const {
    std::int64_t bytes = 0;
    for (const std::string& path : written_)
      bytes += std::int64_t(fs::file_size(path));
    return bytes;
  }

private:
  fs::path previous_;
  fs::path root_;
  std::vector<std::string> written_;
};

void RunOnce(std::uint32_t seed) {
  QuietHost host;
  RandomizationRun(host, seed);
  if (!host.closed)
    throw std::runtime_error("the run did not complete: " + host.trouble);
}

// The yardstick: a file read and written in 64 KiB pieces, its copy forced to disk.
void PlainCopy(const fs::path& from) {
  const fs::path to = installation::TempOf(from.generic_string());
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0)
    throw std::runtime_error("cannot open for the copy");
  std::vector<char> buffer(1 << 16);
  for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
    if (::write(out, buffer.data(), std::size_t(got)) != got)
      throw std::runtime_error("short write in the copy");
  }
  if (::fsync(out) != 0 || ::close(out) != 0 || ::close(in) != 0)
    throw std::runtime_error("cannot finish the copy");
  fs::remove(to);
}

// range(0): MiB per table; range(1): 1 for the edition's layout; range(2): 1 for several tables.
BenchGame GameOf(const benchmark::State& state) {
  return BenchGame(5, state.range(0) << 20, state.range(1) ? Layout::Edition : Layout::Original,
                   state.range(2) != 0);
}

void BM_Run(benchmark::State& state) {
  const BenchGame game = GameOf(state);
  const std::int64_t bytes = game.Bytes();
  RunOnce(1); // the originals kept: every run measured is a later one
  std::uint32_t seed = 2;
  for (auto _ : state)
    RunOnce(seed++);
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_FirstRun(benchmark::State& state) {
  const BenchGame game = GameOf(state);
  const std::int64_t bytes = game.Bytes();
  std::uint32_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    // The game as no run has changed it: its originals back from the backup, the backup gone.
    if (fs::exists(installation::BackupFolder)) {
      for (const std::string& path : game.Written())
        fs::copy_file(installation::BackupOf(path), path, fs::copy_options::overwrite_existing);
    }
    fs::remove_all(installation::BackupFolder);
    state.ResumeTiming();
    RunOnce(seed++);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_RunWithoutLinks(benchmark::State& state) {
  const BenchGame game = GameOf(state);
  const std::int64_t bytes = game.Bytes();
  RunOnce(1); // the originals kept
  std::uint32_t seed = 2;
  for (auto _ : state) {
    platform::faults::Reset();
    platform::faults::FailNth(platform::FileOp::Link, 1, platform::Fault::Unsupported, 1 << 30);
    RunOnce(seed++);
  }
  platform::faults::Reset();
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_PlainCopy(benchmark::State& state) {
  const BenchGame game = GameOf(state);
  const std::int64_t bytes = game.Bytes();
  for (auto _ : state) {
    for (const std::string& file : game.Written())
      PlainCopy(file);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void Games(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"MiB", "edition", "tables"});
  for (int layout : {0, 1})
    for (int tables : {0, 1})
      for (int mib : {16, 256})
        if (!(tables && mib == 256)) // six tables of 256 MiB: more than the scratch disk holds
          bench->Args({mib, layout, tables});
  bench->Args({64, 0, 1})->Args({64, 1, 1});
  bench->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Run)->Apply(Games);
BENCHMARK(BM_FirstRun)->Apply(Games);
BENCHMARK(BM_RunWithoutLinks)->Apply(Games);
BENCHMARK(BM_PlainCopy)->Apply(Games);

// A string table that is one line: the barbarians' description key, then range(0) MiB without
// a quote or a line end. A run's time must grow with the line's length, not its square: the
// time per MiB is the figure to compare across the sizes.
void BM_RunSingleLineTable(benchmark::State& state) {
  const BenchGame game(5, 64 << 10, Layout::Original, true);
  {
    std::ofstream table(OtherTables[1], std::ios::binary | std::ios::trunc);
    table << "PERSONALITY_KAHN_DESCRIPTION\t\t\"";
    const std::string piece(1 << 20, 'x');
    for (std::int64_t mib = 0; mib < state.range(0); ++mib)
      table << piece;
  }
  RunOnce(1); // the originals kept
  std::uint32_t seed = 2;
  for (auto _ : state)
    RunOnce(seed++);
  state.counters["time_per_MiB"] =
      benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunSingleLineTable)
    ->ArgName("MiB")
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Small tables, many leaders: the leader loop alone.
void BM_RunLeaders(benchmark::State& state) {
  BenchGame game(int(state.range(0)), 64 << 10, state.range(1) ? Layout::Edition : Layout::Original,
                 false);
  std::uint32_t seed = 1;
  for (auto _ : state)
    RunOnce(seed++);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RunLeaders)
    ->ArgNames({"leaders", "edition"})
    ->ArgsProduct({{1000, 3000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--once") {
    bool edition = false, tables = false;
    for (int i = 3; i < argc; ++i) {
      edition = edition || std::strcmp(argv[i], "edition") == 0;
      tables = tables || std::strcmp(argv[i], "tables") == 0;
    }
    const BenchGame game(5, std::int64_t(std::atoll(argv[2])) << 20,
                         edition ? Layout::Edition : Layout::Original, tables);
    RunOnce(1);
    std::printf("one run on %lld bytes\n", static_cast<long long>(game.Bytes()));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
