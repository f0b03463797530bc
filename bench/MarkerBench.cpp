// How the marker operations compare with the plainest copy the system allows: the same file
// read and written in 64 KiB blocks. Reported as bytes per second; the yardsticks run on the
// same files in the same run.

#include "rewrite/Marker.h"

#include "platform/File.h"
#include "platform/SystemFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr std::int64_t LongSize = 256 * 1024 * 1024;
constexpr std::int64_t ChainSize = 64 * 1024 * 1024;
constexpr std::size_t RecordSize = 64;
const std::string LongMarker = "<end of the file>";
const std::string RecordEnd = "\r\n";

// The files of one run, made once and removed at exit.
class Files {
public:
  Files() {
    std::random_device entropy;
    folder_ =
        std::filesystem::temp_directory_path() / ("quilmarch-bench-" + std::to_string(entropy()));
    std::filesystem::create_directory(folder_);
    MakeLong();
    MakeChain();
  }
  ~Files() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Long() const { return (folder_ / "long.txt").string(); }
  std::string Chain() const { return (folder_ / "chain.txt").string(); }
  std::string Output() const { return (folder_ / "output.txt").string(); }

private:
  // Text without the marker, which closes the file.
  void MakeLong() {
    platform::FileHandle file = platform::FileCreate(Long(), nullptr);
    std::string line;
    for (int i = 0; i < 1000; ++i)
      line += "CIV_PERSONALITY_MALE \"PERSONALITY_" + std::to_string(i) + "\"\r\n";
    std::int64_t left = LongSize - static_cast<std::int64_t>(LongMarker.size());
    while (left > 0) {
      const auto piece = std::min<std::int64_t>(left, static_cast<std::int64_t>(line.size()));
      file->Write(line.data(), piece);
      left -= piece;
    }
    file->Write(LongMarker);
    file->Close();
  }
  // Records of 64 bytes, each closed by a line end.
  void MakeChain() {
    platform::FileHandle file = platform::FileCreate(Chain(), nullptr);
    for (std::int64_t at = 0; at < ChainSize; at += RecordSize) {
      std::string record = "LEADER \"" + std::to_string(at / RecordSize) + "\"";
      record.resize(RecordSize - RecordEnd.size(), ' ');
      file->Write(record + RecordEnd);
    }
    file->Close();
  }

  std::filesystem::path folder_;
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

void CountBytes(benchmark::State& state, std::int64_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

// The yardstick: open, read and write 64 KiB blocks straight through the system, close.
void PlainCopy(benchmark::State& state, const std::string& path, std::int64_t size) {
  namespace sys = platform::sys;
  auto block = std::make_unique<char[]>(64 * 1024);
  for (auto _ : state) {
    sys::Native in, out;
    sys::OpenForReading(path, &in);
    sys::Create(TheFiles().Output(), false, &out);
    std::size_t got;
    while (sys::Read(in, block.get(), 64 * 1024, &got) == 0 && got > 0)
      sys::Write(out, block.get(), got);
    sys::Close(out);
    sys::Close(in);
  }
  CountBytes(state, size);
}

void BM_PlainCopyOfTheLongFile(benchmark::State& state) {
  PlainCopy(state, TheFiles().Long(), LongSize);
}

// One CopyPastMarker through the whole file to the marker at its end.
void BM_CopyPastMarkerThroughTheLongFile(benchmark::State& state) {
  for (auto _ : state) {
    platform::FileHandle source = platform::FileOpen(TheFiles().Long(), 0, nullptr);
    platform::FileHandle dest = platform::FileCreate(TheFiles().Output(), nullptr);
    const std::int64_t found = CopyPastMarker(*source, 0, LongMarker, dest.get());
    dest->Close();
    if (found != LongSize)
      state.SkipWithError("marker not found at the end");
  }
  CountBytes(state, LongSize);
}

void BM_PlainCopyOfTheChainFile(benchmark::State& state) {
  PlainCopy(state, TheFiles().Chain(), ChainSize);
}

// Two calls per 64-byte record, as the run makes on civilisation.txt: up to the line end, then
// through it, everything copied.
void BM_CopyToAndPastMarkerChainOnTheChainFile(benchmark::State& state) {
  for (auto _ : state) {
    platform::FileHandle source = platform::FileOpen(TheFiles().Chain(), 0, nullptr);
    platform::FileHandle dest = platform::FileCreate(TheFiles().Output(), nullptr);
    std::int64_t records = 0;
    while (CopyToMarker(*source, -1, RecordEnd, dest.get()) >= 0 &&
           CopyPastMarker(*source, -1, RecordEnd, dest.get()) >= 0)
      ++records;
    dest->Close();
    if (records * static_cast<std::int64_t>(RecordSize) != ChainSize)
      state.SkipWithError("records went missing");
  }
  CountBytes(state, ChainSize);
}

BENCHMARK(BM_PlainCopyOfTheLongFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyPastMarkerThroughTheLongFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopyOfTheChainFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToAndPastMarkerChainOnTheChainFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
