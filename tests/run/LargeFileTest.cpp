// The rules for what a run leaves out of personalities.txt and the string tables, on files
// large enough that what must be judged together lands at every place across the file
// layer's read-ahead: each file is built from pieces known to stay or to go, and must come
// out as exactly the pieces that stay.

#include "personality/TPerson.h"
#include "platform/File.h"
#include "platform/ScratchFolder.h"
#include "rewrite/Personalities.h"
#include "rewrite/Scan.h"
#include "rewrite/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Piece {
  std::string bytes;
  bool stays;
};

std::string All(const std::vector<Piece>& pieces, bool only_staying) {
  std::string text;
  for (const Piece& piece : pieces)
    if (piece.stays || !only_staying)
      text += piece.bytes;
  return text;
}

const std::string kGenerated = "MEDIUMMAXIMUMSCIENTISTNEUTRALLAWFULNEUTRAL";

// Lines of the game's own, exactly size bytes in all (64 at least), ending in a line end.
std::string Filler(std::size_t size, std::size_t seed) {
  std::string text;
  for (std::size_t i = 0; text.size() + 64 < size; ++i)
    text += "ADVANCE_" + std::to_string(seed) + "_" + std::to_string(i) + "\t\"An advance\"\r\n";
  return text + std::string(size - text.size() - 2, 'x') + "\r\n";
}

std::string Through(const std::string& in_path, const std::string& out_path,
                    void (*copy)(platform::File&, platform::File&)) {
  platform::FileError error;
  platform::FileHandle in = platform::FileOpen(in_path, 0, &error);
  platform::FileHandle out = platform::FileCreate(out_path, &error);
  EXPECT_TRUE(in && out) << error.Describe();
  copy(*in, *out);
  EXPECT_FALSE(in->Error().has_value());
  EXPECT_TRUE(out->Close());
  return ScratchFolder::Contents(out_path);
}

TEST(LargeTable, LeavesOutEarlierRunsLinesWhereverTheReadAheadEnds) {
  ScratchFolder folder;
  // A key of an earlier run at every offset around the first and second read-ahead's end.
  for (std::size_t shift = 0; shift < 140; ++shift) {
    std::vector<Piece> pieces;
    for (std::size_t block = 1; block <= 2; ++block) {
      // The next key begins shift bytes before the end of the block-th read-ahead, or after.
      std::string filler = Filler(block * 65536 + 40 - shift - All(pieces, false).size(), block);
      pieces.push_back({filler, true});
      pieces.push_back({"PERSONALITY_" + kGenerated + "_DESCRIPTION \"Old\"\r\n", false});
      pieces.push_back({"  ", true}); // the blanks before a key stay
      pieces.push_back({"PERSONALITY_" + kGenerated + "_DESCRIPTION\t\"Old\"\r\n", false});
      pieces.push_back({"PERSONALITY_" + kGenerated + "X_DESCRIPTION \"Not a run's\"\r\n", true});
      pieces.push_back(
          {"CIV_PERSONALITY_" + kGenerated + "_DESCRIPTION \"Inside a word\"\r\n", true});
      pieces.push_back({"PERSONALITY_KAHN_DESCRIPTION \"The game's own\"\r\n", true});
    }
    pieces.push_back({"PERSONALITY_" + kGenerated + "_DESCRIPTION \"At the very end\"", false});
    const std::string in = folder.Put("gl_str.txt", All(pieces, false));
    SCOPED_TRACE("shift " + std::to_string(shift));
    const auto copy = [](platform::File& table, platform::File& out) {
      CopyWithoutEarlierDescriptions(table, out, {});
    };
    EXPECT_EQ(Through(in, folder / "out.txt", copy), All(pieces, true));
  }
}

void CopyRecords(platform::File& in, platform::File& out) {
  platform::FileError error;
  platform::FileHandle copier = platform::FileOpen(in.Path(), 0, &error);
  ASSERT_TRUE(copier) << error.Describe();
  Cursor reader(in);
  Splice splice(*copier, out);
  PersonalityNames met;
  EXPECT_EQ(CopyWithoutEarlierRecords(reader, splice, {}, &met), -1);
  EXPECT_FALSE(copier->Error().has_value());
}

TEST(LargePersonalities, LeavesOutEarlierRunsRecordsWhereverTheReadAheadEnds) {
  ScratchFolder folder;
  TPerson person;
  const std::string block = person.GetPersonalityText();
  const std::string game_record = "\r\n\r\nPERSONALITY_GHANDI {\r\n  Exploration: Wide\r\n"
                                  "  // a comment with a } in it\r\n}";
  for (std::size_t shift = 0; shift < 300; shift += 37) {
    std::vector<Piece> pieces;
    pieces.push_back({"\r\n" + std::string(shift, ' '), false}); // white before a run's record
    pieces.push_back({block.substr(2), false});
    while (All(pieces, false).size() < 3 * 65536) {
      pieces.push_back({game_record, true});
      pieces.push_back({block, false});
      pieces.push_back({"\r\n# a comment naming PERSONALITY_" + person.GetName() + " {\r\n", true});
      pieces.push_back({block, false});
    }
    pieces.push_back({"\r\n", true});
    const std::string in = folder.Put("personalities.txt", All(pieces, false));
    SCOPED_TRACE("shift " + std::to_string(shift));
    EXPECT_EQ(Through(in, folder / "out.txt", CopyRecords), All(pieces, true));
  }
}

} // namespace
