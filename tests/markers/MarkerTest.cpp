#include "rewrite/Marker.h"

#include "platform/FileFaults.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

using platform::FileOp;
using platform::NoOutput;

class MarkerTest : public ::testing::Test {
protected:
  void SetUp() override { platform::faults::Reset(); }
  void TearDown() override { platform::faults::Reset(); }

  // The previous handles go first: Windows lets nobody recreate a file that is open.
  platform::File& Input(std::string_view bytes) {
    input_.reset();
    input_ = platform::FileOpen(folder_.Put("input.txt", bytes), 0, nullptr);
    EXPECT_NE(input_, nullptr);
    return *input_;
  }
  platform::File& Output() {
    output_path_ = folder_ / "output.txt";
    output_.reset();
    output_ = platform::FileCreate(output_path_, nullptr);
    EXPECT_NE(output_, nullptr);
    return *output_;
  }
  // What reached the output so far.
  std::string Written() {
    EXPECT_TRUE(output_->Flush());
    return ScratchFolder::Contents(output_path_);
  }

  ScratchFolder folder_;
  platform::FileHandle input_;
  platform::FileHandle output_;
  std::string output_path_;
};

struct Outcome {
  std::int64_t result;
  std::string written;
  std::int64_t position;
};

struct Case {
  const char* name;
  std::string input;
  std::int64_t start;
  std::string marker;
  Outcome past; // CopyPastMarker
  Outcome to;   // CopyToMarker

  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// Each row of the design's table, with s the start, m the occurrence, E the size.
const Case Cases[] = {
    {"found after the start", "abcMARKdefMARKgh", 1, "MARK", {7, "bcMARK", 7}, {3, "bc", 3}},
    {"found at the start", "abcMARKdefMARKgh", 3, "MARK", {7, "MARK", 7}, {3, "", 3}},
    {"second occurrence",
     "abcMARKdefMARKgh",
     4,
     "MARK",
     {14, "ARKdefMARK", 14},
     {10, "ARKdef", 10}},
    {"marker fills the last L bytes", "abcdMARK", 0, "MARK", {8, "abcdMARK", 8}, {4, "abcd", 4}},
    {"exactly L bytes left, all of the marker", "abcdMARK", 4, "MARK", {8, "MARK", 8}, {4, "", 4}},
    {"not found", "abcMARKdef", 2, "MARX", {-1, "cMARKdef", 10}, {-1, "cMARKdef", 10}},
    {"fewer than L bytes behind s", "abcMARK", 5, "RK!?", {-1, "RK", 7}, {-1, "RK", 7}},
    {"fewer than L bytes, all of a match", "abcMA", 3, "MARK", {-1, "MA", 5}, {-1, "MA", 5}},
    {"s = E", "abcMARK", 7, "MARK", {-1, "", 7}, {-1, "", 7}},
    {"s beyond E", "abcMARK", 12, "MARK", {-1, "", 12}, {-1, "", 12}},
    {"empty file", "", 0, "MARK", {-1, "", 0}, {-1, "", 0}},
    {"overlapping partial match", "\r\r\n", 0, "\r\n", {3, "\r\r\n", 3}, {1, "\r", 1}},
    {"partial matches before the match", "aaaab", 0, "aab", {5, "aaaab", 5}, {2, "aa", 2}},
    {"found inside a longer word",
     "x CIV_PERSONALITY_MALE",
     0,
     "PERSONALITY_",
     {18, "x CIV_PERSONALITY_", 18},
     {6, "x CIV_", 6}},
    {"only in another case", "abcMARK", 0, "mark", {-1, "abcMARK", 7}, {-1, "abcMARK", 7}},
    {"one-byte marker", "ab\"cd", 0, "\"", {3, "ab\"", 3}, {2, "ab", 2}},
    {"NUL bytes",
     std::string("a\0b\0\0c", 6),
     0,
     std::string("\0c", 2),
     {6, std::string("a\0b\0\0c", 6), 6},
     {4, std::string("a\0b\0", 4), 4}},
    {"empty marker", "abcMARK", 4, "", {4, "", 4}, {4, "", 4}},
    {"empty marker at E", "abc", 3, "", {3, "", 3}, {3, "", 3}},
};

class MarkerCaseTest : public MarkerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(MarkerCaseTest, CopyPastMarker) {
  const Case& c = GetParam();
  platform::File& source = Input(c.input);
  platform::File& dest = Output();
  EXPECT_EQ(CopyPastMarker(source, c.start, c.marker, &dest), c.past.result);
  EXPECT_EQ(Written(), c.past.written);
  EXPECT_EQ(source.Tell(), c.past.position);
  EXPECT_FALSE(source.Error().has_value());
}

TEST_P(MarkerCaseTest, CopyToMarker) {
  const Case& c = GetParam();
  platform::File& source = Input(c.input);
  platform::File& dest = Output();
  EXPECT_EQ(CopyToMarker(source, c.start, c.marker, &dest), c.to.result);
  EXPECT_EQ(Written(), c.to.written);
  EXPECT_EQ(source.Tell(), c.to.position);
  EXPECT_FALSE(source.Error().has_value());
}

// With no output, result and position are those of the same call with one.
TEST_P(MarkerCaseTest, NoOutputWritesNothingAndMovesTheSame) {
  const Case& c = GetParam();
  platform::File& past_source = Input(c.input);
  EXPECT_EQ(CopyPastMarker(past_source, c.start, c.marker, NoOutput), c.past.result);
  EXPECT_EQ(past_source.Tell(), c.past.position);
  platform::File& to_source = Input(c.input);
  EXPECT_EQ(CopyToMarker(to_source, c.start, c.marker, NoOutput), c.to.result);
  EXPECT_EQ(to_source.Tell(), c.to.position);
  EXPECT_EQ(platform::faults::Performed()[FileOp::Write], 0u);
}

// A negative start begins where the file stands, here moved there by hand.
TEST_P(MarkerCaseTest, NegativeStartBeginsAtThePosition) {
  const Case& c = GetParam();
  platform::File& source = Input(c.input);
  platform::File& dest = Output();
  ASSERT_EQ(source.Seek(c.start, 0), c.start);
  EXPECT_EQ(CopyPastMarker(source, -1, c.marker, &dest), c.past.result);
  EXPECT_EQ(Written(), c.past.written);
  EXPECT_EQ(source.Tell(), c.past.position);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(DesignTable, MarkerCaseTest, ::testing::ValuesIn(Cases), CaseName);

TEST_F(MarkerTest, CopyToMarkerTwiceFindsTheSameOccurrence) {
  platform::File& source = Input("head\r\nbody\r\n");
  platform::File& dest = Output();
  EXPECT_EQ(CopyToMarker(source, 0, "\r\n", &dest), 4);
  EXPECT_EQ(CopyToMarker(source, -1, "\r\n", &dest), 4);
  EXPECT_EQ(source.Tell(), 4);
  EXPECT_EQ(Written(), "head");
  // And the next CopyPastMarker takes the marker itself.
  EXPECT_EQ(CopyPastMarker(source, -1, "\r\n", &dest), 6);
  EXPECT_EQ(Written(), "head\r\n");
}

TEST_F(MarkerTest, SearchAfterAFailedOneStartsAtTheEnd) {
  platform::File& source = Input("abc MARK def");
  platform::File& dest = Output();
  EXPECT_EQ(CopyPastMarker(source, 0, "NONE", &dest), -1);
  EXPECT_EQ(CopyPastMarker(source, -1, "MARK", &dest), -1);
  EXPECT_EQ(CopyToMarker(source, -1, "def", &dest), -1);
  EXPECT_EQ(source.Tell(), 12);
  EXPECT_EQ(Written(), "abc MARK def");
}

TEST_F(MarkerTest, CallerWritesBetweenCallsLandInOrder) {
  platform::File& source = Input("NAME \"old\"\r\nNAME \"older\"\r\nend");
  platform::File& dest = Output();
  // The run's pattern: copy through a key, skip the old value, write a new one.
  for (int entry = 0; entry < 2; ++entry) {
    ASSERT_GE(CopyPastMarker(source, -1, "NAME \"", &dest), 0);
    ASSERT_GE(CopyToMarker(source, -1, "\"", NoOutput), 0);
    ASSERT_EQ(dest.Write("new" + std::to_string(entry)), 4);
  }
  EXPECT_EQ(CopyPastMarker(source, -1, "no such marker", &dest), -1);
  EXPECT_EQ(Written(), "NAME \"new0\"\r\nNAME \"new1\"\r\nend");
}

TEST_F(MarkerTest, EveryByteValueIsReadComparedAndCopied) {
  std::string input;
  for (int round = 0; round < 2; ++round)
    for (int value = 0; value < 256; ++value)
      input += static_cast<char>(value);
  platform::File& source = Input(input);
  platform::File& dest = Output();
  // Every pair of neighbouring values, the wrap from 255 to 0 included, is found in order.
  for (int value = 0; value < 256; ++value) {
    const std::string pair{static_cast<char>(value), static_cast<char>((value + 1) % 256)};
    ASSERT_EQ(CopyToMarker(source, 0, pair, NoOutput), value) << "value " << value;
  }
  EXPECT_EQ(CopyPastMarker(source, 0, std::string{'\xff', '\0'}, &dest), 257);
  EXPECT_EQ(CopyPastMarker(source, -1, std::string{'\xff'}, &dest), 512);
  EXPECT_EQ(Written(), input);
}

TEST_F(MarkerTest, EmptyMarkerWithNegativeStartReturnsThePosition) {
  platform::File& source = Input("abcdef");
  ASSERT_EQ(source.Seek(2, 0), 2);
  EXPECT_EQ(CopyPastMarker(source, -1, "", NoOutput), 2);
  EXPECT_EQ(CopyToMarker(source, -1, "", NoOutput), 2);
  EXPECT_EQ(source.Tell(), 2);
}

// A marker that begins in one block of the read-ahead and ends in the next, for every split of
// its bytes. The blocks' sizes are learnt from the handle itself, so the test follows any
// change of them. The input is all 'a' and the marker "aa...ab", so that partial matches run
// into the boundary too.
TEST_F(MarkerTest, MarkerStraddlingABlockBoundary) {
  for (std::size_t length : {2u, 5u, 17u}) {
    const std::string marker = std::string(length - 1, 'a') + 'b';
    // Learn where the first two blocks end when a search starts at 0.
    std::size_t first_end, second_end;
    {
      platform::File& probe = Input(std::string(300 * 1024, 'a'));
      first_end = probe.Buffered().size();
      probe.Advance(first_end - (length - 1));
      second_end = first_end - (length - 1) + probe.Buffered(length).size();
      ASSERT_GT(second_end, first_end);
    }
    for (std::size_t boundary : {first_end, second_end}) {
      for (std::size_t inside = 1; inside < length; ++inside) {
        const std::size_t at = boundary - inside; // `inside` marker bytes before the boundary
        std::string input(second_end + 1000, 'a');
        input.replace(at, length, marker);
        SCOPED_TRACE("length " + std::to_string(length) + " at " + std::to_string(at));
        platform::File& source = Input(input);
        platform::File& dest = Output();
        EXPECT_EQ(CopyToMarker(source, 0, marker, &dest), static_cast<std::int64_t>(at));
        EXPECT_EQ(source.Tell(), static_cast<std::int64_t>(at));
        EXPECT_EQ(CopyPastMarker(source, -1, marker, &dest),
                  static_cast<std::int64_t>(at + length));
        EXPECT_EQ(CopyPastMarker(source, -1, "end", &dest), -1);
        EXPECT_EQ(Written(), input);
      }
    }
  }
}

TEST_F(MarkerTest, UnreadableInputReturnsNotFoundAndWritesNothing) {
  for (bool past : {true, false}) {
    platform::File& source = Input("abc MARK def");
    platform::File& dest = Output();
    platform::faults::FailNth(FileOp::Read, 1);
    const std::int64_t result =
        past ? CopyPastMarker(source, 0, "MARK", &dest) : CopyToMarker(source, 0, "MARK", &dest);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Written(), "");
    ASSERT_TRUE(source.Error().has_value());
    EXPECT_EQ(source.Error()->operation, FileOp::Read);
    // The handle stays failed: a later search does not pick up where the failure left a hole.
    EXPECT_EQ(CopyPastMarker(source, -1, "def", &dest), -1);
    EXPECT_EQ(Written(), "");
  }
}

// A read that fails midway ends the search as at the end of the file, but the handle says that
// it was no end, so that a caller does not take the truncated copy for the whole.
TEST_F(MarkerTest, ReadFailingMidwayIsRecordedNotTakenForTheEnd) {
  const std::string input = std::string(500 * 1024, 'x') + "MARK";
  platform::File& source = Input(input);
  platform::File& dest = Output();
  platform::faults::FailNth(FileOp::Read, 3);
  EXPECT_EQ(CopyPastMarker(source, 0, "MARK", &dest), -1);
  ASSERT_TRUE(source.Error().has_value());
  EXPECT_EQ(source.Error()->operation, FileOp::Read);
  const std::string written = Written();
  EXPECT_GT(written.size(), 0u);
  EXPECT_LT(written.size(), input.size());
  EXPECT_EQ(written, input.substr(0, written.size()));
  EXPECT_EQ(source.Tell(), static_cast<std::int64_t>(written.size()));
}

// The run makes many short calls on one input; with the handles' buffers, none of them costs a
// system call of its own.
TEST_F(MarkerTest, ChainedShortCallsCostNoSystemCallEach) {
  std::string input;
  for (int entry = 0; entry < 4000; ++entry)
    input += "CIV_PERSONALITY_MALE \"" + std::to_string(entry) + "\"\r\n";
  platform::File& source = Input(input);
  platform::File& dest = Output();
  platform::faults::Reset();
  int entries = 0;
  while (CopyPastMarker(source, -1, "CIV_PERSONALITY_MALE \"", &dest) >= 0) {
    ASSERT_GE(CopyToMarker(source, -1, "\"", NoOutput), 0);
    dest.Write("X");
    ++entries;
  }
  EXPECT_EQ(entries, 4000);
  ASSERT_TRUE(dest.Flush());
  const auto blocks = input.size() / (64 * 1024) + 2;
  EXPECT_LE(platform::faults::Performed()[FileOp::Read], blocks);
  EXPECT_LE(platform::faults::Performed()[FileOp::Write], blocks);
  EXPECT_EQ(platform::faults::Performed()[FileOp::Seek], 0u);
}

// Positions past 2 GiB come out whole. The file is sparse: only its last bytes are written.
TEST_F(MarkerTest, PositionsPastTwoGibibytes) {
  const std::int64_t far = (std::int64_t{1} << 31) + 5;
  {
    platform::FileHandle big = platform::FileCreate(folder_ / "big.txt", nullptr);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->Seek(far, 0), far);
    ASSERT_EQ(big->Write("xxMARKyy"), 8);
    ASSERT_TRUE(big->Close());
  }
  platform::FileHandle source = platform::FileOpen(folder_ / "big.txt", 0, nullptr);
  ASSERT_NE(source, nullptr);
  platform::File& dest = Output();
  EXPECT_EQ(CopyToMarker(*source, far - 3, "MARK", &dest), far + 2);
  EXPECT_EQ(source->Tell(), far + 2);
  EXPECT_EQ(CopyPastMarker(*source, -1, "MARK", &dest), far + 6);
  EXPECT_EQ(CopyPastMarker(*source, far + 8, "", NoOutput), far + 8);
  EXPECT_EQ(CopyPastMarker(*source, -1, "MARK", &dest), -1);
  EXPECT_EQ(Written(), std::string(3, '\0') + "xxMARK");
}

} // namespace
