#include "rewrite/Rewrite.h"

#include "platform/Path.h"
#include "rewrite/Backup.h"
#include "rewrite/CodePage.h"
#include "platform/Rights.h"
#include "rewrite/InTheWay.h"
#include "rewrite/Owners.h"

#include "personality/StrategyRecord.h"
#include "rewrite/Marker.h"
#include "rewrite/Scan.h"

#include <algorithm>
#include <utility>

namespace {

using messages::Refusal;
using platform::File;
using platform::FileError;
using platform::NoOutput;

// gl_str.txt in English: the new descriptions go behind the barbarians' description, which
// ends so.
constexpr std::string_view EnglishAnchor = "Murderer\"";

// The line of path on which the byte at position stands, and what stands on it, for telling
// the player where a refused entry is. Nothing when the file cannot be read again.
messages::Found FoundAt(const std::string& path, std::int64_t position) {
  messages::Found found;
  if (position < 0)
    return found;
  FileError ignored;
  platform::FileHandle file = platform::FileOpen(path, 0, &ignored);
  if (!file)
    return found;
  std::int64_t line = 1;
  std::int64_t line_start = 0;
  for (std::int64_t end = CopyPastMarker(*file, 0, "\n", NoOutput); end >= 0 && end <= position;
       end = CopyPastMarker(*file, -1, "\n", NoOutput)) {
    ++line;
    line_start = end;
  }
  // The line as it stands, without its line end, cut short where it is long.
  constexpr std::int64_t Longest = 120;
  std::string text(Longest + 1, '\0');
  file->Seek(line_start, 0);
  text.resize(
      static_cast<std::size_t>(std::max<std::int64_t>(0, file->Read(text.data(), Longest + 1))));
  text = text.substr(0, text.find_first_of("\r\n"));
  text.erase(0, std::min(text.size(), text.find_first_not_of(" \t")));
  if (text.size() > Longest)
    text = text.substr(0, Longest) + "...";
  if (file->Error())
    return found;
  found.line = line;
  found.text = Utf8FromWindows1252(text);
  return found;
}

// The names of earlier runs that stay: a new personality of the same name takes its place.
PersonalityNames Without(const PersonalityNames& names, const PersonalityNames& taken) {
  PersonalityNames left;
  for (const std::string& name : names)
    if (!taken.contains(name))
      left.insert(name);
  return left;
}

// Closes a file that was only read. Nothing of what was read depends on it, but a failure there
// is the system failing like any other, reported as the closing of a data file is.
Stop CloseRead(platform::FileHandle& file) {
  Stop stop;
  if (!file->Close())
    stop = messages::NothingChanged(*file->Error());
  file.reset();
  return stop;
}

} // namespace

Stop Rewrite::WriteAll(PersonList& generated) {
  if (Stop stop = Prepare())
    return stop;
  if (Stop stop = OpenMain())
    return stop;
  if (Stop stop = CopyHeads())
    return stop;
  if (Stop stop = CheckStrategies())
    return stop;
  if (Stop stop = RewriteLeaders(generated))
    return stop;
  if (Stop stop = CopyPersonalitiesRest())
    return stop;
  if (Stop stop = FinishMain())
    return stop;
  if (Stop stop = RewriteTable(installation_.english, {std::string(EnglishAnchor), ""}))
    return stop;
  // The other tables are in other languages: the barbarians' description is found by its key.
  if (head_.description_key.empty())
    return std::nullopt;
  for (const GameFile& table : installation_.tables) {
    if (Stop stop = RewriteTable(table, {"", head_.description_key}))
      return stop;
  }
  return std::nullopt;
}

// Everything that decides whether the run can go ahead at all, before anything is written.
Stop Rewrite::Prepare() {
  // As root on root's own folder, looked at again under the lock: nothing another user owns, and
  // no link leading out, on the way to what the run reads or touches.
  if (platform::KeepsRootsRights()) {
    std::vector<InTheWay> found;
    FindOthersAndLinksOut(installation_, found);
    if (!found.empty())
      return messages::InTheWayBox(found, {platform::CurrentFolder(), "root", true});
  }

  // A file that cannot be replaced must not be found out after others were: one that is
  // read-only, or (Windows) that another program holds, is found before anything is opened.
  FileError error;
  for (const GameFile* file :
       {&installation_.civilisation, &installation_.personalities, &installation_.english}) {
    if (!platform::CheckReplaceable(file->path, &error))
      return messages::NothingChanged(error);
  }
  for (const GameFile& table : installation_.tables) {
    if (!platform::CheckReplaceable(table.path, &error))
      return messages::NothingChanged(error);
  }

  platform::FileHandle civ = platform::FileOpen(installation_.civilisation.path, 0, &error);
  if (!civ)
    return messages::NothingChanged(error);
  keys_ = ReadLeaderKeys(*civ, &named_);
  if (civ->Error())
    return messages::NothingChanged(*civ->Error());
  if (Stop stop = CloseRead(civ))
    return stop;
  if (keys_.original >= 0 && keys_.edition >= 0)
    return Refuse(Refusal::BothSpellings, installation_.civilisation,
                  std::max(keys_.original, keys_.edition));

  // Without a record the new file would lack the barbarians' record, which must stay first, and
  // the game's own, which leaders and scenarios name.
  platform::FileHandle personalities =
      platform::FileOpen(installation_.personalities.path, 0, &error);
  if (!personalities)
    return messages::NothingChanged(error);
  Cursor reader(*personalities);
  const bool has_record = HasRecord(reader);
  if (personalities->Error())
    return messages::NothingChanged(*personalities->Error());
  if (Stop stop = CloseRead(personalities))
    return stop;
  if (!has_record)
    return Refuse(Refusal::NoRecord, installation_.personalities, -1);
  return std::nullopt;
}

Stop Rewrite::Open(Stream& stream) {
  FileError error;
  stream.data = platform::FileOpen(stream.file->path, 0, &error);
  if (!stream.data)
    return messages::NothingChanged(error);
  stream.temp = TempFile::Create(stream.file->temp_path, stream.file->path, &error);
  if (!stream.temp)
    return messages::NothingChanged(error);
  // The new version keeps what the system knew of the file: its owner, group and permissions,
  // or its attributes. A failure is recorded on the handle.
  platform::TakeAttributes(stream.temp->Stream(), *stream.data);
  return std::nullopt;
}

Stop Rewrite::OpenMain() {
  streams_.reserve(3 + installation_.tables.size());
  streams_.push_back({&installation_.civilisation, nullptr, nullptr});
  streams_.push_back({&installation_.personalities, nullptr, nullptr});
  for (Stream& stream : streams_) {
    if (Stop stop = Open(stream))
      return stop;
  }
  FileError error;
  personalities_reader_ = platform::FileOpen(installation_.personalities.path, 0, &error);
  if (!personalities_reader_)
    return messages::NothingChanged(error);
  return std::nullopt;
}

Stop Rewrite::CopyHeads() {
  Stream& civ = streams_[0];
  if (auto refusal = LeaderRewrite(*civ.data, civ.temp->Stream(), keys_).CopyHead()) {
    if (Stop stop = Recorded())
      return stop;
    return Refuse(refusal->why, *civ.file, refusal->position);
  }
  personalities_eol_ = LineEndOf(*personalities_reader_);
  Cursor reader(*personalities_reader_);
  head_ = ReadPersonalitiesHead(reader);
  Stream& pers = streams_[1];
  Splice(*pers.data, pers.temp->Stream()).KeepTo(head_.end);
  return Recorded();
}

Stop Rewrite::CheckStrategies() {
  if (!head_.nested)
    return std::nullopt;
  const auto read = [](const GameFile& file, StrategyNames* names) -> Stop {
    FileError error;
    platform::FileHandle strategies = platform::FileOpen(file.path, 0, &error);
    if (!strategies)
      return messages::NothingChanged(error);
    *names = ReadDefinedStrategies(*strategies);
    if (strategies->Error())
      return messages::NothingChanged(*strategies->Error());
    return CloseRead(strategies);
  };
  const GameFile& main = installation_.strategies;
  if (!platform::FileExists(main.path))
    return messages::Refused(Refusal::MissingStrategies, {0, "", main.path, {}, main.path, "", ""});
  if (Stop stop = read(main, &strategies_))
    return stop;
  if (auto missing = MissingStrategies(strategies_, strategies_); !missing.empty())
    return messages::Refused(Refusal::MissingStrategies,
                             {0, "", main.path, missing, main.path, "", ""});
  for (const ScenarioStrategies& scenario : installation_.scenario_strategies) {
    StrategyNames own;
    if (Stop stop = read(scenario.strategies, &own))
      return stop;
    if (auto missing = MissingStrategies(strategies_, own); !missing.empty())
      return messages::Refused(
          Refusal::ScenarioMissingStrategies,
          {0, "", scenario.scenario, missing, "", "", platform::FolderOf(scenario.scenario)});
  }
  return std::nullopt;
}

Stop Rewrite::RewriteLeaders(PersonList& generated) {
  Stream& civ = streams_[0];
  File& blocks = streams_[1].temp->Stream();
  const auto next = [&]() {
    auto person = std::make_unique<TPerson>();
    const std::string name = person->GetName();
    if (!IsInList(person.get(), &generated)) {
      new_names_.insert(name);
      blocks.Write(WithLineEnds(head_.nested ? GetStrategyPersonalityText(*person, strategies_)
                                             : person->GetPersonalityText(),
                                personalities_eol_));
      for (int language = 0; language < LanguageCount; ++language)
        descriptions_[language].push_back("PERSONALITY_" + name + "_DESCRIPTION \"" +
                                          person->GetDescription(static_cast<Language>(language)) +
                                          "\"");
    }
    generated.push_back(std::move(person));
    return name;
  };
  if (auto refusal = LeaderRewrite(*civ.data, civ.temp->Stream(), keys_).RewriteEntries(next)) {
    if (Stop stop = Recorded())
      return stop;
    return Refuse(refusal->why, *civ.file, refusal->position);
  }
  return Recorded();
}

Stop Rewrite::CopyPersonalitiesRest() {
  Stream& pers = streams_[1];
  Cursor reader(*personalities_reader_);
  Splice splice(*pers.data, pers.temp->Stream());
  // The personalities the leaders name until civilisation.txt is replaced, last of all.
  const std::int64_t unclosed =
      CopyWithoutEarlierRecords(reader, splice, Without(named_, new_names_), &read_records_);
  if (Stop stop = Recorded())
    return stop;
  if (unclosed >= 0)
    return Refuse(Refusal::UnclosedRecord, *pers.file, unclosed);
  return std::nullopt;
}

Stop Rewrite::Finish(Stream& stream) {
  if (Stop stop = Recorded())
    return stop;
  FileError error;
  if (!stream.temp->Finish(&error))
    return messages::NothingChanged(error);
  return std::nullopt;
}

Stop Rewrite::FinishMain() {
  if (Stop stop = CloseRead(personalities_reader_))
    return stop;
  for (Stream& stream : streams_) {
    if (Stop stop = Finish(stream))
      return stop;
  }
  return std::nullopt;
}

Stop Rewrite::RewriteTable(const GameFile& file, const TableAnchor& anchor) {
  Stream& stream = streams_.emplace_back(Stream{&file, nullptr, nullptr});
  if (Stop stop = Open(stream))
    return stop;
  const std::string_view eol = LineEndOf(*stream.data);
  // The descriptions of every personality until personalities.txt is replaced, after the
  // tables.
  const bool anchored = ::RewriteTable(*stream.data, stream.temp->Stream(), anchor,
                                       descriptions_[static_cast<int>(file.language)], eol,
                                       Without(read_records_, new_names_));
  if (Stop stop = Recorded())
    return stop;
  if (!anchored) {
    // The barbarians' description is not in it: it cannot load with them anyway, and stays.
    if (Stop stop = CloseRead(stream.data))
      return stop;
    FileError error;
    const bool removed = stream.temp->Discard(&error);
    streams_.pop_back();
    return removed ? std::nullopt : Stop(messages::NothingChanged(error));
  }
  return Finish(stream);
}

Stop Rewrite::Recorded() {
  for (const Stream& stream : streams_) {
    if (stream.data && stream.data->Error())
      return messages::NothingChanged(*stream.data->Error());
  }
  if (personalities_reader_ && personalities_reader_->Error())
    return messages::NothingChanged(*personalities_reader_->Error());
  for (const Stream& stream : streams_) {
    if (stream.temp && stream.temp->Stream().Error())
      return messages::NothingChanged(*stream.temp->Stream().Error());
  }
  return std::nullopt;
}

Stop Rewrite::Refuse(Refusal why, const GameFile& file, std::int64_t position) {
  messages::Found found = position < 0 ? messages::Found{} : FoundAt(file.path, position);
  found.file = file.path;
  found.kept_copy = KeptCopyOf(file.path);
  return messages::Refused(why, found);
}

std::string Rewrite::Abandon() {
  std::string trouble;
  personalities_reader_.reset();
  for (Stream& stream : streams_) {
    stream.data.reset();
    FileError error;
    if (stream.temp && !stream.temp->Done() && !stream.temp->Discard(&error) && trouble.empty())
      trouble = messages::LeftBehind(error);
    stream.temp.reset();
  }
  return trouble;
}

Stop Rewrite::CloseOriginals() {
  for (Stream& stream : streams_) {
    if (!stream.data)
      continue;
    if (Stop stop = CloseRead(stream.data))
      return stop;
  }
  return std::nullopt;
}

std::vector<Replacing> Rewrite::Written() {
  std::vector<Replacing> written;
  for (Stream& stream : streams_)
    written.push_back({stream.file, stream.temp.get(), stream.data.get()});
  return written;
}
