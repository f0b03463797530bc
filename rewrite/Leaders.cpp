#include "rewrite/Leaders.h"

#include "rewrite/Marker.h"
#include "rewrite/Scan.h"

#include <string_view>

namespace {

using messages::Refusal;
using platform::File;
using platform::NoOutput;

// The first male entry with one blank before its quote: the barbarians', which stays.
constexpr std::string_view HeadAnchor = "CIV_PERSONALITY_MALE \"";
constexpr std::string_view MaleKey = "CIV_PERSONALITY_MALE";
constexpr std::string_view FemaleKey = "CIV_PERSONALITY_FEMALE";
constexpr std::string_view EditionMale = "PersonalityMale";
constexpr std::string_view EditionFemale = "PersonalityFemale";

enum class Entry { None, Male, Female };

// At a line start, after its blanks: the key of the community edition's spelling there.
Entry EditionKeyAt(Cursor& at) {
  if (at.LooksAt(EditionMale) && IsBlank(at.Peek(EditionMale.size())))
    return Entry::Male;
  if (at.LooksAt(EditionFemale) && IsBlank(at.Peek(EditionFemale.size())))
    return Entry::Female;
  return Entry::None;
}

// Passes what follows a leader key up to the closing quote of its value and leaves civ on that
// quote, so that the next copy starts with it. False when the value is not a quoted text on the
// key's own line: only blanks and tabs may stand before the opening quote, and no line end may
// come before the closing one. Either would make the quote searches swallow the next key or the
// rest of the file.
bool PassOldValue(File& civ) {
  char c = 0;
  do {
    if (civ.Read(&c, 1) != 1)
      return false;
  } while (c == ' ' || c == '\t');
  if (c != '"')
    return false;
  do {
    if (civ.Read(&c, 1) != 1 || c == '\r' || c == '\n')
      return false;
  } while (c != '"');
  return civ.Seek(-1, 1) >= 0;
}

constexpr std::string_view ValuePrefix = "PERSONALITY_";

// Behind a leader key: the personality its value names, when a run gave it. The value is what
// the game reads: a quoted text, or a bare one up to a blank, a line end or a comment.
void AddNamed(Cursor& at, std::size_t key, PersonalityNames* named) {
  std::size_t i = key;
  while (IsBlank(at.Peek(i)))
    ++i;
  const bool quoted = at.Peek(i) == '"';
  i += quoted ? 1 : 0;
  for (const char c : ValuePrefix) {
    if (at.Peek(i++) != static_cast<unsigned char>(c))
      return;
  }
  std::string name;
  for (int c; IsNameByte(c = at.Peek(i)) && name.size() <= LongestPersonalityName; ++i)
    name += static_cast<char>(c);
  const int end = at.Peek(i);
  const bool whole = quoted ? end == '"' : end < 0 || IsWhite(end) || end == '#';
  if (whole && IsPersonalityName(name))
    named->insert(std::move(name));
}

} // namespace

LeaderKeys ReadLeaderKeys(File& civ, PersonalityNames* named) {
  LeaderKeys keys;
  for (;;) {
    Cursor at(civ);
    at.TakeBlanks();
    const std::int64_t position = at.Position();
    for (std::string_view key : {MaleKey, FemaleKey}) {
      if (!at.LooksAt(key) || !IsBlank(at.Peek(key.size())))
        continue;
      if (keys.original < 0)
        keys.original = position;
      AddNamed(at, key.size(), named);
    }
    const Entry edition = EditionKeyAt(at);
    if (edition != Entry::None)
      AddNamed(at, edition == Entry::Male ? EditionMale.size() : EditionFemale.size(), named);
    if (edition != Entry::None && keys.edition < 0)
      keys.edition = position;
    if (edition == Entry::Male && keys.edition_male < 0)
      keys.edition_male = position;
    if (CopyPastMarker(civ, -1, "\n", NoOutput) < 0)
      return keys;
  }
}

std::optional<LeaderRefusal> LeaderRewrite::CopyHead() {
  if (Edition()) {
    if (keys_.edition_male < 0)
      return LeaderRefusal{Refusal::NoHeadAnchor};
    // Through the barbarians' entry and the rest of its line: the next entry starts a line.
    Splice(civ_, out_).KeepTo(keys_.edition_male);
    CopyPastMarker(civ_, -1, "\n", &out_);
    return std::nullopt;
  }
  // Copies exactly what CopyPastMarker (civ, 0, HeadAnchor, ~civ) would, but first stops at the
  // first male key: if the anchor does not begin there, that entry and any before the anchor
  // would keep their old personalities.
  const std::int64_t first_male = CopyToMarker(civ_, 0, MaleKey, &out_);
  const std::int64_t anchor_end = first_male < 0 ? -1 : CopyPastMarker(civ_, -1, HeadAnchor, &out_);
  if (first_male >= 0 && anchor_end == first_male + std::int64_t{HeadAnchor.size()})
    return std::nullopt;
  if (anchor_end < 0)
    return LeaderRefusal{Refusal::NoHeadAnchor};
  return LeaderRefusal{Refusal::MaleBeforeAnchor, first_male};
}

std::optional<LeaderRefusal> LeaderRewrite::RewriteEntries(const NewPersonality& next) {
  return Edition() ? RewriteEdition(next) : RewriteOriginal(next);
}

std::optional<LeaderRefusal> LeaderRewrite::RewriteOriginal(const NewPersonality& next) {
  for (std::int64_t male_end; (male_end = CopyPastMarker(civ_, -1, MaleKey, &out_)) >= 0;) {
    if (auto refusal = RewriteOriginalEntry(next))
      return refusal;
    // The female search must not pass over the next record's male entry, which would then keep
    // its old personality: look where that entry is before copying up to the female one.
    const std::int64_t after_value = civ_.Tell();
    const std::int64_t next_male = CopyToMarker(civ_, -1, MaleKey, NoOutput);
    const std::int64_t female_end = CopyPastMarker(civ_, after_value, FemaleKey, &out_);
    const std::int64_t female_key = female_end - std::int64_t{FemaleKey.size()};
    if (next_male >= 0 && (female_end < 0 || next_male < female_key))
      return LeaderRefusal{Refusal::FemaleMissing, male_end - std::int64_t{MaleKey.size()}};
    if (female_end < 0)
      break; // the last record has no female entry; the rest of the file is copied
    if (auto refusal = RewriteOriginalEntry(next))
      return refusal;
  }
  return std::nullopt;
}

std::optional<LeaderRefusal> LeaderRewrite::RewriteOriginalEntry(const NewPersonality& next) {
  out_.Write(" \"PERSONALITY_" + next());
  const std::int64_t key_end = civ_.Tell();
  if (!PassOldValue(civ_))
    return LeaderRefusal{Refusal::UnquotedValue, key_end};
  return std::nullopt;
}

std::optional<LeaderRefusal> LeaderRewrite::RewriteEdition(const NewPersonality& next) {
  // civ stands at a line start. The entry after a rewritten male entry must be its female one.
  std::int64_t waiting_male = -1;
  for (;;) {
    Cursor at(civ_);
    out_.Write(at.TakeBlanks());
    const std::int64_t position = at.Position();
    const Entry entry = EditionKeyAt(at);
    if (entry == Entry::Male && waiting_male >= 0)
      return LeaderRefusal{Refusal::FemaleMissing, waiting_male};
    if (entry == Entry::Male || (entry == Entry::Female && waiting_male >= 0)) {
      out_.Write(at.Take(entry == Entry::Male ? EditionMale.size() : EditionFemale.size()));
      if (!RewriteEditionValue(at, next()))
        return LeaderRefusal{Refusal::MissingValue, position};
      waiting_male = entry == Entry::Male ? position : -1;
    }
    if (CopyPastMarker(civ_, -1, "\n", &out_) < 0)
      return std::nullopt;
  }
}

// Behind a key: the blanks stay, the value's name becomes the new one in the value's own form.
bool LeaderRewrite::RewriteEditionValue(Cursor& at, const std::string& name) {
  out_.Write(at.TakeBlanks());
  const int first = at.Peek();
  if (first < 0 || first == '\r' || first == '\n' || first == '#')
    return false;
  if (first == '"') {
    std::size_t close = 1;
    for (int c; (c = at.Peek(close)) != '"'; ++close)
      if (c < 0 || c == '\r' || c == '\n')
        return false;
    out_.Write("\"PERSONALITY_" + name);
    at.Skip(close); // on the closing quote, which the next copy takes
    return true;
  }
  std::size_t end = 0;
  for (int c; (c = at.Peek(end)) >= 0 && !IsBlank(c) && c != '\r' && c != '\n' && c != '#';)
    ++end;
  out_.Write("PERSONALITY_" + name);
  at.Skip(end);
  return true;
}
