#include "GameFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace gamefolder {

namespace {

const fs::path Civilisation = fs::path("ctp2_data") / "default" / "gamedata" / "civilisation.txt";
const fs::path Personalities = fs::path("ctp2_data") / "default" / "aidata" / "personalities.txt";
const fs::path Strings = fs::path("ctp2_data") / "english" / "gamedata" / "gl_str.txt";

void Write(const fs::path& Path, const std::string& Bytes) {
  fs::create_directories(Path.parent_path());
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

// Joins lines with CR LF, as the game's files are.
std::string Lines(std::initializer_list<const char*> Each) {
  std::string Text;
  for (const char* Line : Each) {
    Text += Line;
    Text += "\r\n";
  }
  return Text;
}

fs::path TemporaryOf(const fs::path& DataFile) {
  // Appended, not "~" + name: MinGW's g++ 12 at -O3 warns of a false overlap (-Wrestrict)
  // in the string insert that the operator+ form inlines, and CI makes warnings errors.
  std::string Name = "~";
  Name += DataFile.filename().string();
  return DataFile.parent_path() / Name;
}

bool IsNameByte(char C) {
  return (C >= 'A' && C <= 'Z');
}

// A leader entry as the run reads it: the bytes from the end of its key up to, not including,
// the closing quote of its value.
struct Entry {
  std::size_t Begin;
  std::size_t End;
};

// The civilisation file cut where the run cuts it: Gaps[i] precedes Entries[i], and the last gap
// is the rest of the file. Gaps[0] begins with everything through the head anchor.
struct LeaderEntries {
  std::vector<std::string> Gaps;
  std::vector<std::string> Values;
};

bool CutEntry(const std::string& Text, std::size_t& Position, const std::string& Key,
              LeaderEntries& Cut) {
  const std::size_t KeyAt = Text.find(Key, Position);
  if (KeyAt == std::string::npos) {
    return false;
  }
  const std::size_t ValueBegin = KeyAt + Key.size();
  const std::size_t Open = Text.find('"', ValueBegin);
  const std::size_t Close = Open == std::string::npos ? Open : Text.find('"', Open + 1);
  if (Close == std::string::npos) {
    return false;
  }
  Cut.Gaps.push_back(Text.substr(Position, ValueBegin - Position));
  Cut.Values.push_back(Text.substr(ValueBegin, Close - ValueBegin));
  Position = Close;
  return true;
}

LeaderEntries CutLeaderEntries(const std::string& Text, std::vector<std::string>& Problems,
                               const char* Which) {
  LeaderEntries Cut;
  const std::string Anchor = "CIV_PERSONALITY_MALE \"";
  std::size_t Position = Text.find(Anchor);
  if (Position == std::string::npos) {
    Problems.push_back(std::string(Which) + " civilisation.txt has no head anchor");
    Cut.Gaps.push_back(Text);
    return Cut;
  }
  Position += Anchor.size();
  const std::size_t HeadEnd = Position;
  while (CutEntry(Text, Position, "CIV_PERSONALITY_MALE", Cut)) {
    if (!CutEntry(Text, Position, "CIV_PERSONALITY_FEMALE", Cut)) {
      Problems.push_back(std::string(Which) + " civilisation.txt: a male entry without a female");
      break;
    }
  }
  Cut.Gaps.push_back(Text.substr(Position));
  Cut.Gaps.front().insert(0, Text.substr(0, HeadEnd));
  return Cut;
}

// The new personality's name from a processed entry, or empty when the entry is not one.
std::string NameOf(const std::string& Value) {
  const std::string Prefix = " \"PERSONALITY_";
  if (Value.compare(0, Prefix.size(), Prefix) != 0 || Value.size() == Prefix.size()) {
    return {};
  }
  const std::string Name = Value.substr(Prefix.size());
  return std::all_of(Name.begin(), Name.end(), IsNameByte) ? Name : std::string();
}

std::string Through(const std::string& Text, const std::string& Marker) {
  const std::size_t At = Text.find(Marker);
  return At == std::string::npos ? Text : Text.substr(0, At + Marker.size());
}

// The old tail of gl_str.txt without the stretches from "PERSONALITY_" through the line end.
std::string WithoutOldDescriptions(const std::string& Tail) {
  std::string Kept;
  std::size_t Position = 0;
  for (;;) {
    const std::size_t At = Tail.find("PERSONALITY_", Position);
    if (At == std::string::npos) {
      return Kept + Tail.substr(Position);
    }
    Kept += Tail.substr(Position, At - Position);
    const std::size_t LineEnd = Tail.find("\r\n", At);
    if (LineEnd == std::string::npos) {
      return Kept;
    }
    Position = LineEnd + 2;
  }
}

void CheckPersonalities(const std::string& Before, const std::string& After,
                        const std::vector<std::string>& Names, std::vector<std::string>& Problems) {
  const std::string Head = Through(Before, "}");
  if (After.compare(0, Head.size(), Head) != 0) {
    Problems.push_back("personalities.txt: the first personality did not stay");
    return;
  }
  std::vector<std::string> Blocks;
  const std::string Start = "\r\n\r\nPERSONALITY_";
  std::size_t Position = Head.size();
  while (Position < After.size()) {
    if (After.compare(Position, Start.size(), Start) != 0) {
      Problems.push_back("personalities.txt: unexpected bytes where a block should begin");
      return;
    }
    const std::size_t Brace = After.find('{', Position);
    const std::size_t Next = After.find(Start, Position + Start.size());
    const std::size_t End = Next == std::string::npos ? After.size() : Next;
    if (Brace == std::string::npos || Brace > End || After[End - 1] != '}') {
      Problems.push_back("personalities.txt: a block is not enclosed in braces");
      return;
    }
    const std::string Name = After.substr(Position + Start.size(), Brace - Position - Start.size());
    const std::string Block = After.substr(Position, End - Position);
    if (Block.find("PERSONALITY_" + Name + "_DESCRIPTION\r\n") == std::string::npos) {
      Problems.push_back("personalities.txt: block " + Name + " names another description");
    }
    Blocks.push_back(Name);
    Position = End;
  }
  if (Blocks != Names) {
    Problems.push_back("personalities.txt: the blocks are not one per new personality, in order");
  }
}

void CheckStrings(const std::string& Before, const std::string& After,
                  const std::vector<std::string>& Names, std::vector<std::string>& Problems) {
  const std::string Head = Through(Before, "Murderer\"");
  if (After.compare(0, Head.size(), Head) != 0) {
    Problems.push_back("gl_str.txt: the head did not stay");
    return;
  }
  std::size_t Position = Head.size();
  for (const std::string& Name : Names) {
    const std::string Start = "\r\nPERSONALITY_" + Name + "_DESCRIPTION \"";
    const std::size_t Close = After.find('"', Position + Start.size());
    if (After.compare(Position, Start.size(), Start) != 0 || Close == std::string::npos ||
        After.substr(Position, Close - Position).find("\r\n", 2) != std::string::npos) {
      Problems.push_back("gl_str.txt: no description line for " + Name + " in its place");
      return;
    }
    Position = Close + 1;
  }
  if (After.substr(Position) != WithoutOldDescriptions(Before.substr(Head.size()))) {
    Problems.push_back("gl_str.txt: the rest is not the old rest without old descriptions");
  }
}

} // namespace

const std::vector<fs::path>& DataFiles() {
  static const std::vector<fs::path> Files = {Civilisation, Personalities, Strings};
  return Files;
}

std::string Read(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteSample(const fs::path& Root) {
  Write(Root / Civilisation, Lines({"# Civilisations of a small world for the window's tests",
                                    "",
                                    "CIV_BARBARIANS {",
                                    "\tCIV_PERSONALITY_MALE \"PERSONALITY_BARBARIAN\"",
                                    "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_BARBARIAN\"",
                                    "}",
                                    "",
                                    "CIV_RIVERFOLK {",
                                    "\tCIV_LEADER_MALE \"Old Arno\"",
                                    "\tCIV_PERSONALITY_MALE \"PERSONALITY_SCHOLAR\"",
                                    "\tCIV_PERSONALITY_FEMALE\t\"PERSONALITY_MERCHANT\"",
                                    "}",
                                    "",
                                    "CIV_HILLMEN {",
                                    "\tCIV_PERSONALITY_MALE  \"PERSONALITY_WARLORD\"",
                                    "\tCIV_PERSONALITY_FEMALE \"\"",
                                    "}",
                                    "",
                                    "CIV_SEAFARERS {",
                                    "\tCIV_PERSONALITY_MALE \"PERSONALITY_SCHOLAR\"",
                                    "\tCIV_PERSONALITY_FEMALE \"PERSONALITY_WARLORD\"",
                                    "\tCIV_CAPITAL \"Port\"",
                                    "}"}));
  Write(Root / Personalities,
        Lines({"# Personalities of the small world", "", "PERSONALITY_BARBARIAN{",
               "  Exploration: Wide", "  Description PERSONALITY_BARBARIAN_DESCRIPTION", "}", "",
               "PERSONALITY_SCHOLAR{", "  Exploration: Minimal",
               "  Description PERSONALITY_SCHOLAR_DESCRIPTION", "}", "", "PERSONALITY_WARLORD{",
               "  Exploration: Maximum", "  Description PERSONALITY_WARLORD_DESCRIPTION", "}"}));
  Write(
      Root / Strings,
      Lines(
          {"GREETING_TEXT \"Welcome\"", "PERSONALITY_BARBARIAN_DESCRIPTION \"Barbarian, Murderer\"",
           "PERSONALITY_SCHOLAR_DESCRIPTION \"A patient thinker\"",
           "PERSONALITY_MERCHANT_DESCRIPTION \"Counts every coin\"", "FAREWELL_TEXT \"Goodbye\"",
           "  PERSONALITY_WARLORD_DESCRIPTION \"Takes what he wants\"", "LAST_TEXT \"The end\""}));
}

std::vector<std::string> RewriteProblems(const fs::path& Before, const fs::path& After) {
  std::vector<std::string> Problems;
  for (const fs::path& File : DataFiles()) {
    if (fs::exists(After / TemporaryOf(File))) {
      Problems.push_back("temporary file left: " + TemporaryOf(File).string());
    }
  }
  const LeaderEntries Old = CutLeaderEntries(Read(Before / Civilisation), Problems, "old");
  const LeaderEntries New = CutLeaderEntries(Read(After / Civilisation), Problems, "new");
  if (Old.Gaps != New.Gaps) {
    Problems.push_back("civilisation.txt changed outside the leader entries");
  }
  if (Old.Values.empty()) {
    Problems.push_back("the old civilisation.txt has no leader entry to process");
  }
  std::vector<std::string> Names;
  for (const std::string& Value : New.Values) {
    const std::string Name = NameOf(Value);
    if (Name.empty()) {
      Problems.push_back("civilisation.txt: entry value '" + Value + "' names no new personality");
    } else if (std::find(Names.begin(), Names.end(), Name) == Names.end()) {
      Names.push_back(Name);
    }
  }
  CheckPersonalities(Read(Before / Personalities), Read(After / Personalities), Names, Problems);
  CheckStrings(Read(Before / Strings), Read(After / Strings), Names, Problems);
  return Problems;
}

std::vector<std::string> ChangeProblems(const fs::path& Before, const fs::path& After) {
  std::vector<std::string> Problems;
  for (const fs::path& File : DataFiles()) {
    if (!fs::exists(After / File)) {
      Problems.push_back("missing: " + File.string());
    } else if (Read(Before / File) != Read(After / File)) {
      Problems.push_back("changed: " + File.string());
    }
    if (fs::exists(After / TemporaryOf(File))) {
      Problems.push_back("temporary file left: " + TemporaryOf(File).string());
    }
  }
  return Problems;
}

} // namespace gamefolder
