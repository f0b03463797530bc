#include "rewrite/StringTable.h"

#include "personality/PersonalityName.h"
#include "rewrite/Marker.h"
#include "rewrite/Scan.h"

#include <algorithm>

namespace {

using platform::File;

constexpr std::string_view KeyStart = "PERSONALITY_";
constexpr std::string_view KeyEnd = "_DESCRIPTION";
// What must be in view behind the start of a key to tell whether a run wrote it.
constexpr std::size_t KeyLookahead = KeyStart.size() + LongestPersonalityName + KeyEnd.size();

// The name a run gave, when text begins with the description key of one.
std::string_view EarlierRunsName(std::string_view text) {
  if (!text.starts_with(KeyStart))
    return {};
  text.remove_prefix(KeyStart.size());
  const std::size_t end = std::min(text.find('_'), text.size());
  if (!IsPersonalityName(text.substr(0, end)) || !text.substr(end).starts_with(KeyEnd))
    return {};
  return text.substr(0, end);
}

// Whether the line holding the end of text so far has only blanks since its start.
bool OnlyBlanksSinceLineStart(std::string_view passed, bool before) {
  const std::size_t lf = passed.rfind('\n');
  const std::string_view line = lf == std::string_view::npos ? passed : passed.substr(lf + 1);
  const bool blanks = std::all_of(line.begin(), line.end(), IsBlank);
  return lf == std::string_view::npos ? before && blanks : blanks;
}

void Put(File& out, std::string_view bytes) {
  if (!bytes.empty())
    out.Write(bytes);
}

// At a line start: true when the line is the anchor line of key, leaving table just behind
// its value's closing quote, everything before written to out. Otherwise nothing is passed.
bool AtKeyLine(File& table, File& out, std::string_view key) {
  Cursor at(table);
  std::size_t i = 0;
  while (IsBlank(at.Peek(i)))
    ++i;
  for (std::size_t k = 0; k < key.size(); ++k, ++i)
    if (at.Peek(i) != static_cast<unsigned char>(key[k]))
      return false;
  if (!IsBlank(at.Peek(i)))
    return false;
  while (IsBlank(at.Peek(i)))
    ++i;
  if (at.Peek(i) != '"')
    return false;
  for (++i;; ++i) {
    const int c = at.Peek(i);
    if (c < 0 || c == '\n')
      return false;
    if (c == '"')
      break;
  }
  const std::string_view line = table.Buffered(i + 1).substr(0, i + 1);
  Put(out, line);
  table.Advance(line.size());
  return true;
}

bool CopyThroughKeyLine(File& table, File& out, std::string_view key) {
  for (;;) {
    if (AtKeyLine(table, out, key))
      return true;
    if (CopyPastMarker(table, -1, "\n", &out) < 0)
      return false;
  }
}

} // namespace

void CopyWithoutEarlierDescriptions(File& table, File& out, const PersonalityNames& keep) {
  bool line_clean = false; // only blanks since the last LF: the rest starts inside a line
  for (;;) {
    const std::string_view block = table.Buffered(KeyLookahead);
    if (block.empty())
      return;
    const std::size_t at = block.find(KeyStart);
    if (at == std::string_view::npos) {
      // All but the bytes that may begin a key completed by the next block.
      const std::size_t passed =
          block.size() < KeyLookahead ? block.size() : block.size() - (KeyStart.size() - 1);
      line_clean = OnlyBlanksSinceLineStart(block.substr(0, passed), line_clean);
      Put(out, block.substr(0, passed));
      table.Advance(passed);
      continue;
    }
    if (block.size() - at < KeyLookahead && at > 0) {
      // Too little in view behind the key to judge it: pass what is before it and look again.
      line_clean = OnlyBlanksSinceLineStart(block.substr(0, at), line_clean);
      Put(out, block.substr(0, at));
      table.Advance(at);
      continue;
    }
    line_clean = OnlyBlanksSinceLineStart(block.substr(0, at), line_clean);
    Put(out, block.substr(0, at));
    table.Advance(at);
    const std::string_view name = line_clean ? EarlierRunsName(block.substr(at)) : "";
    if (!name.empty() && !keep.contains(name)) {
      if (CopyPastMarker(table, -1, "\n", platform::NoOutput) < 0)
        return;
      line_clean = true;
      continue;
    }
    Put(out, KeyStart);
    table.Advance(KeyStart.size());
    line_clean = false;
  }
}

bool RewriteTable(File& table, File& out, const TableAnchor& anchor,
                  const std::vector<std::string>& lines, std::string_view eol,
                  const PersonalityNames& keep) {
  // Without the English anchor the whole table is the head, and nothing follows the new lines.
  bool anchored = true;
  if (!anchor.key.empty()) {
    if (!CopyThroughKeyLine(table, out, anchor.key))
      return false;
  } else {
    anchored = CopyPastMarker(table, 0, anchor.text, &out) >= 0;
  }
  for (const std::string& line : lines)
    out.Write(std::string(eol) + line);
  if (anchored)
    CopyWithoutEarlierDescriptions(table, out, keep);
  return true;
}
