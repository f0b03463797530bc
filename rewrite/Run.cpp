#include "rewrite/Run.h"

#include "personality/RandomSource.h"
#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/GameFolder.h"
#include "platform/Lock.h"
#include "platform/Rights.h"
#include "rewrite/Backup.h"
#include "rewrite/Commit.h"
#include "rewrite/InTheWay.h"
#include "rewrite/Installation.h"
#include "rewrite/Rewrite.h"
#include "rewrite/RunMessages.h"

#include <memory>

namespace {

// Everything from the search for the tables to the replaced files. The lock is let go when it
// returns, before any box: a second copy started meanwhile then finds the game folder free.
Committed RunLocked(Installation& installation, PersonList& generated, RunReport& report) {
  // Everything that keeps the files from being written is told at once, before the backup's
  // folder is made.
  if (Stop stop = FindTables(installation))
    return {stop, false};
  const std::vector<InTheWay> in_the_way = FindInTheWay(installation);
  if (!in_the_way.empty()) {
    messages::GameFolder game{platform::CurrentFolder(), "", true};
    platform::OwnerOf(".", &game.owner, &game.ours);
    return {messages::InTheWayBox(in_the_way, game), false};
  }
  std::unique_ptr<platform::Lock> lock;
  if (Stop stop = TakeRunLock(&lock))
    return {stop, false};
  Rewrite rewrite(installation);
  if (Stop stop = rewrite.WriteAll(generated))
    return {*stop + rewrite.Abandon(), false};
  report.leaders = static_cast<int>(generated.size());
  report.personalities = rewrite.Records();
  generated.clear();
  const std::vector<Replacing> written = rewrite.Written();
  report.files = static_cast<int>(written.size());
  if (Stop stop = KeepOriginals(written))
    return {*stop + rewrite.Abandon(), false};
  if (Stop stop = rewrite.CloseOriginals())
    return {*stop + rewrite.Abandon(), false};
  return Commit(written, Direction::NamedFirst);
}

} // namespace

bool IsInList(const TPerson* person, const PersonList* list) {
  for (const auto& element : *list) {
    if (TPerson::SameTraits(*person, *element))
      return true;
  }
  return false;
}

RunReport RandomizationRun(RunHost& host, std::uint32_t seed) {
  PersonList generated;
  RunReport report;
  RandomSource::Seed(seed);

  // Before anything in the game folder is looked at: a program that is only partly the owner
  // must not go on at all.
  if (const auto failure = platform::BecomeGameFolderOwner()) {
    host.ErrorBox(messages::NotTheOwner(*failure), messages::ErrorCaption);
    host.CloseMainWindow();
    return {};
  }
  // From here on every file is found from the folder the run was started in, never by a path
  // walked again.
  const platform::GameFolder game_folder;

  if (IsBackupFolder(platform::CurrentFolder())) {
    host.ErrorBox(messages::InBackupFolder(), messages::ErrorCaption);
    return {};
  }
  Installation installation = Installation::Main();
  for (const GameFile* file :
       {&installation.civilisation, &installation.personalities, &installation.english}) {
    if (platform::FileExists(file->path))
      continue;
    const std::string text = messages::NotFound(file->name);
    // A missing string table is announced twice: a plain message, then the error box, which
    // says where the file is missing and what to do.
    if (file == &installation.english)
      host.ShowMessage(text);
    const platform::Entry data = platform::EntryAt("ctp2_data");
    const bool in_game_folder = data == platform::Entry::Folder || data == platform::Entry::Link;
    host.ErrorBox(text + messages::WhereToFind(platform::CurrentFolder(), in_game_folder,
                                               file->path, KeptCopyOf(file->path)),
                  messages::ErrorCaption);
    return {};
  }

  const Committed committed = RunLocked(installation, generated, report);
  if (committed.stop)
    host.ErrorBox(*committed.stop, messages::ErrorCaption);
  if (!committed.completed)
    return {};
  host.CloseMainWindow();
  report.completed = true;
  return report;
}
