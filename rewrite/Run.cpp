#include "rewrite/Run.h"

#include "personality/RandomSource.h"
#include "platform/File.h"
#include "rewrite/GameFiles.h"
#include "rewrite/Marker.h"
#include "rewrite/RunMessages.h"
#include "rewrite/TempFile.h"

#include <optional>
#include <string_view>
#include <utility>

namespace {

using messages::Refusal;
using platform::File;
using platform::FileError;
using platform::NoOutput;

// The first male entry with one blank before its quote: the barbarians', which stays.
constexpr std::string_view HeadAnchor = "CIV_PERSONALITY_MALE \"";
constexpr std::string_view MaleKey = "CIV_PERSONALITY_MALE";
constexpr std::string_view FemaleKey = "CIV_PERSONALITY_FEMALE";
// personalities.txt keeps its first record, the barbarians', through its closing brace.
constexpr std::string_view FirstRecordEnd = "}";
constexpr std::string_view BlockOpen = "{";
// gl_str.txt: the new descriptions go behind the barbarians' description, which ends so.
constexpr std::string_view DescriptionAnchor = "Murderer\"";
// Behind the anchor, every line from here on is an old description (or the tail of one).
constexpr std::string_view OldDescription = "PERSONALITY_";
// An LF ends a line whether the file was saved with CR LF or with LF alone.
constexpr std::string_view LineEnd = "\n";

// Why a stage stopped the run: the text of its error box. Empty: go on.
using Stop = std::optional<std::string>;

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

// The line of civilisation.txt on which the byte at position stands, 1 for the first; 0 when
// the file cannot be read again. Only used to tell the player where a refused entry is.
std::int64_t LineAt(const std::string& path, std::int64_t position) {
  FileError ignored;
  platform::FileHandle file = platform::FileOpen(path, 0, &ignored);
  if (!file)
    return 0;
  std::int64_t line = 1;
  for (std::int64_t end = CopyPastMarker(*file, 0, LineEnd, NoOutput); end >= 0 && end <= position;
       end = CopyPastMarker(*file, -1, LineEnd, NoOutput))
    ++line;
  return file->Error() ? 0 : line;
}

// One data file streamed into its temporary file.
struct Stream {
  const GameFile& file;
  platform::FileHandle data;
  std::unique_ptr<TempFile> temp;

  File& In() { return *data; }
  File& Out() { return temp->Stream(); }
};

// Everything between the existence tests and the replacement: the six files, written in full
// or not at all. What it holds is released on every way out, an exception included: the
// handles close and the temporary files that were not kept are removed.
class Rewrite {
public:
  explicit Rewrite(const GameFiles& files)
      : civ_{files.civilisation, nullptr, nullptr}, pers_{files.personalities, nullptr, nullptr},
        gl_{files.descriptions, nullptr, nullptr} {}

  // Writes the three temporary files and closes all six files.
  Stop WriteAll(PersonList& generated);
  // Removes the temporary files after a stop; returns what the player must hear about any that
  // could not be removed.
  std::string Abandon();
  // Renames the temporary files over the data files: civilisation.txt, personalities.txt, then
  // gl_str.txt.
  Stop Replace();

private:
  Stop Open();
  Stop CopyCivilisationHead();
  Stop CopyPersonalitiesHead();
  Stop RewriteLeaders(PersonList& generated);
  Stop RewriteEntry(PersonList& generated);
  void CopyDescriptionTail();
  Stop Close();

  // A failure recorded on any of the six handles, in the order they were opened: a read that
  // failed looks like the end of the file to the marker operations, so it must be checked for
  // before a missing marker is believed.
  Stop Recorded();
  Stop Refuse(Refusal why, std::int64_t civ_position = -1);

  Stream civ_;
  Stream pers_;
  Stream gl_;
};

Stop Rewrite::WriteAll(PersonList& generated) {
  if (Stop stop = Open())
    return stop;
  if (Stop stop = CopyCivilisationHead())
    return stop;
  if (Stop stop = CopyPersonalitiesHead())
    return stop;
  CopyPastMarker(gl_.In(), 0, DescriptionAnchor, &gl_.Out());
  if (Stop stop = RewriteLeaders(generated))
    return stop;
  CopyDescriptionTail();
  if (Stop stop = Recorded())
    return stop;
  return Close();
}

Stop Rewrite::Open() {
  FileError error;
  for (Stream* stream : {&civ_, &pers_, &gl_}) {
    stream->data = platform::FileOpen(stream->file.path, 0, &error);
    if (!stream->data)
      return messages::NothingChanged(error);
  }
  for (Stream* stream : {&civ_, &pers_, &gl_}) {
    stream->temp = TempFile::Create(stream->file.temp_path, stream->file.path, &error);
    if (!stream->temp)
      return messages::NothingChanged(error);
  }
  return {};
}

Stop Rewrite::CopyCivilisationHead() {
  // Copies exactly what CopyPastMarker (civ, 0, HeadAnchor, ~civ) would, but first stops at the
  // first male key: if the anchor does not begin there, that entry and any before the anchor
  // would keep their old personalities.
  const std::int64_t first_male = CopyToMarker(civ_.In(), 0, MaleKey, &civ_.Out());
  const std::int64_t anchor_end =
      first_male < 0 ? -1 : CopyPastMarker(civ_.In(), -1, HeadAnchor, &civ_.Out());
  if (first_male >= 0 && anchor_end == first_male + std::int64_t{HeadAnchor.size()})
    return {};
  if (Stop stop = Recorded())
    return stop;
  if (anchor_end < 0)
    return Refuse(Refusal::NoHeadAnchor);
  return Refuse(Refusal::MaleBeforeAnchor, first_male);
}

Stop Rewrite::CopyPersonalitiesHead() {
  const std::int64_t head_end = CopyPastMarker(pers_.In(), 0, FirstRecordEnd, &pers_.Out());
  if (head_end < 0)
    return Recorded(); // no "}": the whole file stays
  // Two "{" before the first "}": it closes a block nested in the first record.
  const std::int64_t first_open = CopyPastMarker(pers_.In(), 0, BlockOpen, NoOutput);
  if (first_open < 0 || first_open > head_end)
    return Recorded();
  const std::int64_t second_open = CopyPastMarker(pers_.In(), -1, BlockOpen, NoOutput);
  if (Stop stop = Recorded())
    return stop;
  if (second_open >= 0 && second_open < head_end)
    return Refuse(Refusal::NestedFirstRecord);
  return {};
}

Stop Rewrite::RewriteLeaders(PersonList& generated) {
  File& civ = civ_.In();
  File& out = civ_.Out();
  for (std::int64_t male_end; (male_end = CopyPastMarker(civ, -1, MaleKey, &out)) >= 0;) {
    if (Stop stop = RewriteEntry(generated))
      return stop;
    // The female search must not pass over the next record's male entry, which would then keep
    // its old personality: look where that entry is before copying up to the female one.
    const std::int64_t after_value = civ.Tell();
    const std::int64_t next_male = CopyToMarker(civ, -1, MaleKey, NoOutput);
    const std::int64_t female_end = CopyPastMarker(civ, after_value, FemaleKey, &out);
    const std::int64_t female_key = female_end - std::int64_t{FemaleKey.size()};
    if (next_male >= 0 && (female_end < 0 || next_male < female_key)) {
      if (Stop stop = Recorded())
        return stop;
      return Refuse(Refusal::FemaleMissing, male_end - std::int64_t{MaleKey.size()});
    }
    if (female_end < 0)
      break; // the last record has no female entry; the rest of the file is copied
    if (Stop stop = RewriteEntry(generated))
      return stop;
  }
  return {};
}

Stop Rewrite::RewriteEntry(PersonList& generated) {
  auto person = std::make_unique<TPerson>();
  const std::string name = person->GetName();
  civ_.Out().Write(" \"PERSONALITY_" + name);
  const std::int64_t key_end = civ_.In().Tell();
  if (!PassOldValue(civ_.In())) {
    if (Stop stop = Recorded())
      return stop;
    return Refuse(Refusal::UnquotedValue, key_end);
  }
  if (!IsInList(person.get(), &generated)) {
    pers_.Out().Write(person->GetPersonalityText());
    gl_.Out().Write("\r\nPERSONALITY_" + name + "_DESCRIPTION \"" + person->GetDescription() +
                    "\"");
  }
  generated.push_back(std::move(person));
  return {};
}

void Rewrite::CopyDescriptionTail() {
  File& gl = gl_.In();
  while (CopyToMarker(gl, -1, OldDescription, &gl_.Out()) >= 0)
    CopyPastMarker(gl, -1, LineEnd, NoOutput);
}

Stop Rewrite::Close() {
  for (Stream* stream : {&civ_, &pers_, &gl_}) {
    if (stream->In().Close())
      continue;
    if (Stop stop = Recorded())
      return stop;
    FileError error;
    error.operation = platform::FileOp::Close;
    error.path = stream->file.path;
    error.reason = "failed";
    return messages::NothingChanged(error);
  }
  FileError error;
  for (Stream* stream : {&civ_, &pers_, &gl_}) {
    if (!stream->temp->Finish(&error))
      return messages::NothingChanged(error);
  }
  return {};
}

Stop Rewrite::Recorded() {
  for (Stream* stream : {&civ_, &pers_, &gl_}) {
    if (stream->data && stream->data->Error())
      return messages::NothingChanged(*stream->data->Error());
  }
  for (Stream* stream : {&civ_, &pers_, &gl_}) {
    if (stream->temp && stream->temp->Stream().Error())
      return messages::NothingChanged(*stream->temp->Stream().Error());
  }
  return {};
}

Stop Rewrite::Refuse(Refusal why, std::int64_t civ_position) {
  return messages::Refused(why, civ_position < 0 ? 0 : LineAt(civ_.file.path, civ_position));
}

std::string Rewrite::Abandon() {
  std::string trouble;
  for (Stream* stream : {&civ_, &pers_, &gl_}) {
    stream->data.reset();
    FileError error;
    if (stream->temp && !stream->temp->Discard(&error) && trouble.empty())
      trouble = messages::LeftBehind(error);
    stream->temp.reset();
  }
  return trouble;
}

Stop Rewrite::Replace() {
  Stream* order[] = {&civ_, &pers_, &gl_};
  for (std::size_t i = 0; i < 3; ++i) {
    FileError error;
    if (order[i]->temp->Keep(&error))
      continue;
    if (i == 0)
      return messages::NothingChanged(error) + Abandon();
    // The temporary files not yet renamed hold the new contents that match the files already
    // replaced: keep them, so that the player can finish by hand.
    std::vector<std::string> replaced, not_replaced, kept;
    for (std::size_t j = 0; j < 3; ++j) {
      if (j < i) {
        replaced.push_back(order[j]->file.name);
      } else {
        not_replaced.push_back(order[j]->file.name);
        kept.push_back("~" + order[j]->file.name);
        order[j]->temp->KeepInPlace();
      }
    }
    return messages::ReplacedPart(replaced, not_replaced, kept, error);
  }
  for (Stream* stream : order) {
    FileError error;
    if (!platform::SyncFolder(stream->file.folder, &error))
      return messages::NotDurable(stream->file.name, error);
  }
  return {};
}

} // namespace

bool IsInList(const TPerson* person, const PersonList* list) {
  for (const auto& element : *list) {
    if (TPerson::SameTraits(*person, *element))
      return true;
  }
  return false;
}

void RandomizationRun(RunHost& host, std::uint32_t seed) {
  PersonList generated;
  RandomSource::Seed(seed);

  const GameFiles files = GameFiles::InGameFolder();
  for (const GameFile* file : {&files.civilisation, &files.personalities, &files.descriptions}) {
    if (platform::FileExists(file->path))
      continue;
    const std::string text = messages::NotFound(file->name);
    // A missing string table is announced twice: a plain message, then the error box.
    if (file == &files.descriptions)
      host.ShowMessage(text);
    host.ErrorBox(text, messages::ErrorCaption);
    return;
  }

  Rewrite rewrite(files);
  if (Stop stop = rewrite.WriteAll(generated)) {
    host.ErrorBox(*stop + rewrite.Abandon(), messages::ErrorCaption);
    return;
  }
  generated.clear();
  if (Stop stop = rewrite.Replace()) {
    host.ErrorBox(*stop, messages::ErrorCaption);
    return;
  }
  host.CloseMainWindow();
}
