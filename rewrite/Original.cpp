#include "rewrite/Original.h"

#include "personality/PersonalityName.h"
#include "rewrite/Marker.h"
#include "rewrite/Records.h"
#include "rewrite/Scan.h"

#include <algorithm>
#include <string_view>

namespace {

using platform::File;
using platform::NoOutput;

constexpr std::string_view Prefix = "PERSONALITY_";
constexpr std::string_view DescriptionEnd = "_DESCRIPTION";

// The length of the generated name at the start of text, or 0. Generated names are upper-case
// letters only, so a name runs to the first other byte.
std::size_t GeneratedNameAt(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z')
    ++end;
  return end > 0 && IsPersonalityName(text.substr(0, end)) ? end : 0;
}

// civilisation.txt: a value that names a generated personality, quoted or bare.
bool NamesGeneratedPersonality(File& civ) {
  while (CopyPastMarker(civ, -1, Prefix, NoOutput) >= 0) {
    const std::string_view view = civ.Buffered(LongestPersonalityName + 1);
    const std::size_t name = GeneratedNameAt(view);
    if (name > 0 && (name == view.size() || !IsNameByte(static_cast<unsigned char>(view[name]))))
      return true;
  }
  return false;
}

// personalities.txt: a record that a run wrote.
bool HoldsGeneratedRecord(File& personalities) {
  Cursor reader(personalities);
  RecordReader records(reader, true);
  while (const std::optional<Record> record = records.Next()) {
    const std::string_view name = record->name;
    // A record named "PERSONALITY_" alone names nothing a run made.
    if (name.size() > Prefix.size() && name.starts_with(Prefix) &&
        GeneratedNameAt(name.substr(Prefix.size())) == name.size() - Prefix.size())
      return true;
  }
  return false;
}

// Whether the line holding the end of passed has only blanks since its start; before: whether
// it had before passed.
bool OnlyBlanksSinceLineStart(std::string_view passed, bool before) {
  const std::size_t lf = passed.rfind('\n');
  const std::string_view line = lf == std::string_view::npos ? passed : passed.substr(lf + 1);
  const bool blanks = std::all_of(line.begin(), line.end(), IsBlank);
  return lf == std::string_view::npos ? before && blanks : blanks;
}

// A string table: a line that begins, after blanks, with the description key of a generated
// personality, as the run recognises the lines it removes. Block by block: a table is the
// largest file a run reads.
bool HoldsGeneratedDescription(File& table) {
  constexpr std::size_t Lookahead =
      Prefix.size() + LongestPersonalityName + DescriptionEnd.size();
  bool clean = true; // only blanks since the last line start; the file's start is one
  for (;;) {
    const std::string_view block = table.Buffered(Lookahead);
    if (block.empty())
      return false;
    const std::size_t at = block.find(Prefix);
    if (at == std::string_view::npos || (block.size() - at < Lookahead && at > 0)) {
      // All but what may begin a key that the next block completes.
      std::size_t passed = at;
      if (at == std::string_view::npos)
        passed = block.size() < Lookahead ? block.size() : block.size() - (Prefix.size() - 1);
      clean = OnlyBlanksSinceLineStart(block.substr(0, passed), clean);
      table.Advance(passed);
      continue;
    }
    clean = OnlyBlanksSinceLineStart(block.substr(0, at), clean);
    const std::string_view rest = block.substr(at + Prefix.size());
    const std::size_t name = GeneratedNameAt(rest);
    if (clean && name > 0 && rest.substr(name).starts_with(DescriptionEnd))
      return true;
    table.Advance(at + Prefix.size());
    clean = false;
  }
}

} // namespace

bool IsOriginal(const GameFile& file, bool* original, platform::FileError* error) {
  return IsOriginal(file.path, file.name, original, error);
}

bool IsOriginal(const std::string& path, const std::string& name, bool* original,
                platform::FileError* error) {
  platform::FileHandle data = platform::FileOpen(path, 0, error);
  if (!data)
    return false;
  bool changed = false;
  if (name == "civilisation.txt")
    changed = NamesGeneratedPersonality(*data);
  else if (name == "personalities.txt")
    changed = HoldsGeneratedRecord(*data);
  else
    changed = HoldsGeneratedDescription(*data);
  const bool closed = data->Close();
  if (data->Error()) {
    *error = *data->Error();
    return false;
  }
  *original = !changed;
  return closed;
}
