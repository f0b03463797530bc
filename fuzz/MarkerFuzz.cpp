// The marker operations against the byte-at-a-time reference of the marker tests, on inputs
// libFuzzer makes: an input file (sometimes placed across the end of the first block), then
// a chain of CopyPastMarker and CopyToMarker calls with random starts, markers taken from the
// input or made up, output on or off, and writes of the caller's own to the output between
// them. After every call the result and the input's position must equal the reference's, and
// the output file must hold exactly the reference's output.

#include "MarkerReference.h"
#include "platform/memory/MemoryFiles.h"
#include "rewrite/Marker.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// In the file system in memory that the file services of this target work on.
const std::string input_path = "/marker-fuzz/input.txt";
const std::string output_path = "/marker-fuzz/output.txt";

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "marker_fuzz: %s\n", what);
    std::abort();
  }
}

[[noreturn]] void Mismatch(const char* what, std::int64_t got, std::int64_t wanted) {
  std::fprintf(stderr, "marker_fuzz: %s is %lld, the reference says %lld\n", what,
               static_cast<long long>(got), static_cast<long long>(wanted));
  std::abort();
}

// The input file, and the stretch of it that markers are taken from.
struct Input {
  std::string bytes;
  std::size_t from = 0; // where the fuzzer's own text begins
  std::size_t size = 0; // and its length
};

// How much the file layer reads first, learnt from the layer itself in LLVMFuzzerInitialize; a
// text placed across its end makes markers straddle two reads.
std::size_t FirstBlock = 64 * 1024;

Input MakeInput(FuzzedDataProvider& in) {
  const auto shape = in.ConsumeIntegral<std::uint8_t>();
  Input input;
  input.bytes = in.ConsumeRandomLengthString(4096);
  input.size = input.bytes.size();
  // Now and then (long inputs are slow against a byte-at-a-time reference) the text stands
  // across the end of the first block, behind a filler of one byte value and before more.
  if ((shape & 0xf0) == 0xf0 && !input.bytes.empty()) {
    const char filler = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
    input.bytes.resize(std::min<std::size_t>(input.size, 48)); // markers come from near it
    input.size = input.bytes.size();
    const std::size_t before = (shape & 0x0f) + 1; // text bytes in the first block
    input.from = FirstBlock - std::min(before, input.size);
    input.bytes = std::string(input.from, filler) + input.bytes +
                  std::string(in.ConsumeIntegralInRange<std::size_t>(0, 64), filler);
  }
  return input;
}

std::string MakeMarker(FuzzedDataProvider& in, const Input& input) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
  case 0:
  case 1: { // a piece of the fuzzer's text, so that it is found
    if (input.size == 0)
      return {};
    const auto from = in.ConsumeIntegralInRange<std::size_t>(0, input.size - 1);
    const auto length = in.ConsumeIntegralInRange<std::size_t>(1, 24);
    return input.bytes.substr(input.from + from, length);
  }
  case 2:
    return {};
  default:
    return in.ConsumeRandomLengthString(12);
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Check(platform::memory::PutFile(input_path, std::string(4 * FirstBlock, 'x')) == 0,
        "cannot write the input file");
  platform::FileHandle probe = platform::FileOpen(input_path, 0, nullptr);
  Check(probe != nullptr, "cannot open the scratch file");
  FirstBlock = probe->Buffered().size();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const Input made = MakeInput(in);
  const std::string& input = made.bytes;
  Check(platform::memory::PutFile(input_path, input) == 0, "cannot write the input file");

  platform::FileHandle source = platform::FileOpen(input_path, 0, nullptr);
  platform::FileHandle dest = platform::FileCreate(output_path, nullptr);
  Check(source && dest, "cannot open the scratch files");
  reference::Source expected_source{input};
  std::string expected_output;

  // The reference costs a byte-at-a-time pass per call: long inputs get short chains.
  const int calls = input.size() > FirstBlock ? 6 : 64;
  for (int call = 0; call < calls && in.remaining_bytes() > 0; ++call) {
    const int action = in.ConsumeIntegralInRange(0, 9);
    if (action == 9) { // the caller's own write, which must land between the calls' output
      const std::string text = in.ConsumeRandomLengthString(16);
      dest->Write(text);
      expected_output += text;
      continue;
    }
    // A long input's first search starts at 0, so that its first block ends where MakeInput
    // expects.
    const bool from_here = in.ConsumeBool() || (call == 0 && input.size() > FirstBlock);
    const std::int64_t start = from_here ? -1
                                         : in.ConsumeIntegralInRange<std::int64_t>(
                                               0, static_cast<std::int64_t>(input.size()) + 4);
    const std::string marker = MakeMarker(in, made);
    const bool output = in.ConsumeIntegralInRange(0, 3) != 0;
    const bool past = action < 5;

    std::string* expected_dest = output ? &expected_output : nullptr;
    platform::File* real_dest = output ? dest.get() : platform::NoOutput;
    const std::int64_t expected =
        ReferenceCall(past, expected_source, start, marker, expected_dest);
    const std::int64_t got = past ? CopyPastMarker(*source, start, marker, real_dest)
                                  : CopyToMarker(*source, start, marker, real_dest);
    if (got != expected)
      Mismatch(past ? "the result of CopyPastMarker" : "the result of CopyToMarker", got, expected);
    if (source->Tell() != expected_source.position)
      Mismatch("the input's position", source->Tell(), expected_source.position);
  }

  Check(!source->Error() && !dest->Error(), "an error was recorded on a sound file");
  Check(source->Close() && dest->Close(), "closing failed");
  std::string written;
  Check(platform::memory::ReadFile(output_path, &written) == 0, "cannot read the output file");
  if (written != expected_output) {
    std::size_t at = 0;
    while (at < written.size() && at < expected_output.size() && written[at] == expected_output[at])
      ++at;
    Mismatch("the first differing byte of the output", static_cast<std::int64_t>(at),
             static_cast<std::int64_t>(expected_output.size()));
  }
  return 0;
}
