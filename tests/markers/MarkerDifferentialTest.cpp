// The real marker operations against the byte-at-a-time reference, on many random inputs,
// markers and chains of calls, compared after every call.

#include "markers/ReferenceMarker.h"
#include "rewrite/Marker.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

class Random {
public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
  }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

private:
  std::mt19937 engine_;
};

// Few distinct bytes, so that partial matches and repeats are common; the line end, the quote
// and NUL because the data files and the edge cases are made of them.
std::string RandomText(Random& random, std::size_t length) {
  static const char alphabet[] = {'a', 'b', '\r', '\n', '"', '\0', '\xff'};
  const std::size_t letters = random.OneIn(3) ? 2 : sizeof alphabet;
  std::string text(length, ' ');
  for (char& c : text)
    c = alphabet[random.Below(letters)];
  return text;
}

std::string RandomMarker(Random& random, const std::string& input) {
  if (random.OneIn(12))
    return {};
  const std::size_t length = 1 + random.Below(random.OneIn(4) ? 20 : 5);
  // Most markers are taken from the input, so that they are found; the rest are made up.
  if (input.size() >= length && !random.OneIn(4))
    return input.substr(random.Below(input.size() - length + 1), length);
  return RandomText(random, length);
}

std::size_t RandomInputLength(Random& random) {
  if (random.OneIn(20))
    return 64 * 1024 + random.Below(160 * 1024); // across the read-ahead's blocks
  if (random.OneIn(10))
    return random.Below(5000);
  return random.Below(200);
}

TEST(MarkerDifferentialTest, MatchesTheReferenceOnRandomChains) {
  ScratchFolder folder;
  Random random(20261222);
  for (int round = 0; round < 3000; ++round) {
    const std::string input = RandomText(random, RandomInputLength(random));
    const std::string input_path = folder.Put("input.txt", input);
    const std::string output_path = folder / "output.txt";
    platform::FileHandle source = platform::FileOpen(input_path, 0, nullptr);
    platform::FileHandle dest = platform::FileCreate(output_path, nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    reference::Source expected_source{input};
    std::string expected_output;

    // On inputs longer than a block of the read-ahead, the first search often aims at an
    // occurrence that straddles the end of the first block, learnt from the handle itself.
    const std::size_t block = source->Buffered().size();
    const bool aim_at_boundary = input.size() > block + 100 && random.OneIn(2);

    const int calls = 1 + static_cast<int>(random.Below(8));
    for (int call = 0; call < calls; ++call) {
      std::string marker = RandomMarker(random, input);
      const bool past = random.OneIn(2);
      const bool output = !random.OneIn(4);
      std::int64_t start = -1;
      if (call == 0 || random.OneIn(4))
        start = static_cast<std::int64_t>(random.Below(input.size() + 4));
      if (call == 0 && aim_at_boundary) {
        start = static_cast<std::int64_t>(random.Below(50));
        const std::size_t length = 2 + random.Below(19);
        const std::size_t inside = 1 + random.Below(length - 1);
        // The probe's block stays read ahead: the start lies inside it.
        marker = input.substr(block - inside, length);
      }

      std::string* expected_dest = output ? &expected_output : nullptr;
      platform::File* real_dest = output ? dest.get() : platform::NoOutput;
      const std::int64_t expected =
          past ? reference::CopyPastMarker(expected_source, start, marker, expected_dest)
               : reference::CopyToMarker(expected_source, start, marker, expected_dest);
      const std::int64_t actual = past ? CopyPastMarker(*source, start, marker, real_dest)
                                       : CopyToMarker(*source, start, marker, real_dest);

      ASSERT_TRUE(dest->Flush());
      const std::string written = ScratchFolder::Contents(output_path);
      SCOPED_TRACE("round " + std::to_string(round) + ", call " + std::to_string(call) +
                   (past ? ", CopyPastMarker" : ", CopyToMarker") + " from " +
                   std::to_string(start) + ", marker of " + std::to_string(marker.size()) +
                   " bytes, input of " + std::to_string(input.size()));
      ASSERT_EQ(actual, expected);
      ASSERT_EQ(source->Tell(), expected_source.position);
      ASSERT_EQ(written.size(), expected_output.size());
      ASSERT_TRUE(written == expected_output);
    }
    ASSERT_FALSE(source->Error().has_value());
  }
}

} // namespace
