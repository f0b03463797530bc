#include "rewrite/Original.h"

#include "personality/PersonalityName.h"
#include "rewrite/Marker.h"
#include "rewrite/Records.h"
#include "rewrite/Scan.h"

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
    if (name.starts_with(Prefix) && GeneratedNameAt(name.substr(Prefix.size())) ==
                                        name.size() - Prefix.size())
      return true;
  }
  return false;
}

// A string table: a line that begins, after blanks, with the description key of a generated
// personality, as the run recognises the lines it removes.
bool HoldsGeneratedDescription(File& table) {
  for (;;) {
    Cursor at(table);
    std::size_t blanks = 0;
    while (IsBlank(at.Peek(blanks)))
      ++blanks;
    const std::string_view line =
        table.Buffered(blanks + Prefix.size() + LongestPersonalityName + DescriptionEnd.size())
            .substr(blanks);
    if (line.starts_with(Prefix)) {
      const std::string_view rest = line.substr(Prefix.size());
      const std::size_t name = GeneratedNameAt(rest);
      if (name > 0 && rest.substr(name).starts_with(DescriptionEnd))
        return true;
    }
    if (CopyPastMarker(table, -1, "\n", NoOutput) < 0)
      return false;
  }
}

} // namespace

bool IsOriginal(const GameFile& file, bool* original, platform::FileError* error) {
  platform::FileHandle data = platform::FileOpen(file.path, 0, error);
  if (!data)
    return false;
  bool changed = false;
  if (file.name == "civilisation.txt")
    changed = NamesGeneratedPersonality(*data);
  else if (file.name == "personalities.txt")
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
