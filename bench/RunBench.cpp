// The whole randomization run on synthetic game folders made here, against a plain copy of the
// same three files flushed to disk the same way, and as the number of leaders grows.
//
//   run_bench [benchmark options]   the timings
//   run_bench --once MiB            one run on a folder whose gl_str.txt has MiB MiB, nothing
//                                   else: for measuring peak memory from outside (bench/run-memory)

#include "rewrite/Run.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kCivilisation = fs::path("ctp2_data") / "default" / "gamedata" / "civilisation.txt";
const fs::path kPersonalities = fs::path("ctp2_data") / "default" / "aidata" / "personalities.txt";
const fs::path kDescriptions = fs::path("ctp2_data") / "english" / "gamedata" / "gl_str.txt";

struct QuietHost : RunHost {
  bool closed = false;
  std::string trouble;
  void ShowMessage(const std::string& text) override { trouble += text; }
  void ErrorBox(const std::string& text, const std::string&) override { trouble += text; }
  void CloseMainWindow() override { closed = true; }
};

std::string Record(const std::string& name, int number) {
  std::string record = name + "\t#" + std::to_string(number) + "\t\r\n{\t\r\n";
  record += "\tCIV_LEADER_NAME " + name + "_LEADERM_NAME\t\r\n";
  record += "\tCIV_LEADER_NAME_FEMALE " + name + "_LEADERF_NAME\t\r\n";
  record += "\tCIV_PERSONALITY_MALE \"PERSONALITY_WARLORD\"\r\n";
  record += "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_SCHOLAR\"\r\n";
  record += "\tCIV_COUNTRY " + name + "_COUNTRY_NAME\t\r\n";
  record += "\tCIV_SINGULAR " + name + "_SINGULAR\t\r\n\tCIV_PLURAL " + name + "_PLURAL\r\n";
  record += "\tCIV_CITY_STYLE 2\t\r\n";
  for (int city = 1; city <= 4; ++city)
    record += "\tCIV_CITY_NAME " + name + "_CITY_" + std::to_string(city) + "\t\r\n";
  return record + "}\r\n\r\n";
}

// A game folder of its own in the temporary folder, the working directory while it exists.
class BenchGame {
public:
  // leaders: civilisations after the barbarians; descriptions: size of gl_str.txt in bytes.
  BenchGame(int leaders, std::int64_t descriptions)
      : previous_(fs::current_path()),
        root_(fs::temp_directory_path() / ("quilmarch-bench-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    for (const fs::path& file : {kCivilisation, kPersonalities, kDescriptions})
      fs::create_directories(root_ / file.parent_path());
    fs::current_path(root_);

    std::ofstream civ(kCivilisation, std::ios::binary);
    civ << "\t##\tcivilisation.txt\t\r\n" << leaders + 1 << "\t## civilisations\t\r\n\r\n";
    civ << Record("BARBARIAN", 1);
    for (int i = 0; i < leaders; ++i)
      civ << Record("PEOPLE" + std::to_string(i), i + 2);

    std::ofstream pers(kPersonalities, std::ios::binary);
    pers << "# 3\r\n// the barbarians first\r\n";
    for (const char* name : {"KAHN", "WARLORD", "SCHOLAR"})
      pers << "PERSONALITY_" << name
           << " {\r\n  Exploration: Wide\r\n  Expansion: Maximum\r\n  ThreatFollowThrough 0.5\r\n"
              "  Description PERSONALITY_"
           << name << "_DESCRIPTION\r\n}\r\n\r\n";

    // Written in pieces, so that making the folder does not itself need the file in memory.
    std::ofstream gl(kDescriptions, std::ios::binary);
    std::string piece = "GAME_TITLE\t\t\"Bench\"\r\n"
                        "PERSONALITY_KAHN_DESCRIPTION\t\t\"Raider and Murderer\"\r\n"
                        "PERSONALITY_WARLORD_DESCRIPTION\t\t\"Conqueror\"\r\n"
                        "PERSONALITY_SCHOLAR_DESCRIPTION\t\t\"Seeker\"\r\n";
    std::int64_t written = 0;
    for (int line = 0; written < descriptions; ++line) {
      piece += "ADVANCE_FILLER_" + std::to_string(line) + "\t\t\t\"A string of the game\"\r\n";
      if (piece.size() >= 1 << 16 || written + std::int64_t(piece.size()) >= descriptions) {
        gl << piece;
        written += std::int64_t(piece.size());
        piece.clear();
      }
    }
  }

  ~BenchGame() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(root_, ignored);
  }

  std::int64_t Bytes() const {
    return std::int64_t(fs::file_size(kCivilisation) + fs::file_size(kPersonalities) +
                        fs::file_size(kDescriptions));
  }

private:
  fs::path previous_;
  fs::path root_;
};

void RunOnce(std::uint32_t seed) {
  QuietHost host;
  RandomizationRun(host, seed);
  if (!host.closed)
    throw std::runtime_error("the run did not complete: " + host.trouble);
}

// The yardstick: each file read and written in 64 KiB pieces, its copy forced to disk.
void PlainCopy(const fs::path& from) {
  std::string name = "~";
  name += from.filename().string();
  const fs::path to = from.parent_path() / name;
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

void BM_Run(benchmark::State& state) {
  BenchGame game(5, state.range(0) << 20);
  const std::int64_t bytes = game.Bytes();
  std::uint32_t seed = 1;
  for (auto _ : state)
    RunOnce(seed++);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Run)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainCopy(benchmark::State& state) {
  BenchGame game(5, state.range(0) << 20);
  const std::int64_t bytes = game.Bytes();
  for (auto _ : state) {
    for (const fs::path& file : {kCivilisation, kPersonalities, kDescriptions})
      PlainCopy(file);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PlainCopy)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// Small gl_str.txt, many leaders: the leader loop alone.
void BM_RunLeaders(benchmark::State& state) {
  BenchGame game(int(state.range(0)), 64 << 10);
  std::uint32_t seed = 1;
  for (auto _ : state)
    RunOnce(seed++);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RunLeaders)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--once") {
    const BenchGame game(5, std::int64_t(std::atoll(argv[2])) << 20);
    RunOnce(1);
    std::printf("one run on %lld bytes\n", static_cast<long long>(game.Bytes()));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
