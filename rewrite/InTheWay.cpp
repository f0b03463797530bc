/*
 * Asks the platform about every file to replace, then about the folders that hold them and the
 * backup's, and gathers the refusals in one list, changing nothing on disk. With root's rights a
 * second pass adds to the same list, working on two sets of paths: those touched, whose owners
 * matter, and those read, whose links are followed to the end.
 */
#include "rewrite/InTheWay.h"

#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/Path.h"
#include "platform/Rights.h"
#include "platform/System.h"
#include "rewrite/Backup.h"
#include "rewrite/Installation.h"
#include "rewrite/Owners.h"

#include <algorithm>

namespace {

void AddOnce(std::vector<std::string>& paths, const std::string& path) {
  if (std::find(paths.begin(), paths.end(), path) == paths.end())
    paths.push_back(path);
}

// The folder of the backup that a copy of a file in folder goes into, or where it does not
// stand yet, the nearest folder above it that does, in which the run would make the rest.
std::string WhereTheCopyGoes(const std::string& folder) {
  std::string there = CopyPathOf(folder);
  // Stops at "." at the latest, which is taken without asking whether it stands.
  while (there != "." && platform::EntryAt(there) != platform::Entry::Folder)
    there = platform::FolderOf(there);
  return there;
}

Blocking BlockingOf(const platform::NotWritable& why) {
  switch (why.cause) {
  case platform::Cause::NoRights:
    return Blocking::AnotherUsers;
  case platform::Cause::ReadOnlyMedium:
    return Blocking::ReadOnlyDisk;
  default:
    // Any other cause ends here, and the system alone decides which fix the box gives.
    return platform::ThisSystem == platform::System::Windows ? Blocking::MarkedReadOnly
                                                             : Blocking::NotWritable;
  }
}

} // namespace

std::vector<InTheWay> FindInTheWay(const Installation& installation) {
  std::vector<const GameFile*> files = {&installation.civilisation, &installation.personalities,
                                        &installation.english};
  for (const GameFile& table : installation.tables)
    files.push_back(&table);
  std::vector<std::string> folders;
  for (const GameFile* file : files)
    AddOnce(folders, file->folder);
  // Where no backup stands yet, several files can lead to the same folder above it, even one
  // listed already; asking once keeps it from being told twice.
  for (const GameFile* file : files)
    AddOnce(folders, WhereTheCopyGoes(file->folder));

  std::vector<InTheWay> found;
  const auto look = [&found](const std::string& path, bool folder) {
    // The game folder by its whole path: "." says nothing to a player.
    if (const auto why = platform::WhyNotWritable(path, folder))
      found.push_back({path == "." ? platform::CurrentFolder() : path, folder, BlockingOf(*why),
                       why->owner, why->reason, ""});
  };
  for (const GameFile* file : files)
    look(file->path, false);
  for (const std::string& folder : folders)
    look(folder, true);
  if (platform::KeepsRootsRights())
    FindOthersAndLinksOut(installation, found);
  return found;
}

void FindOthersAndLinksOut(const Installation& installation, std::vector<InTheWay>& found) {
  std::vector<std::string> touched, read;
  const auto add = [&](const GameFile& file) {
    for (std::string& path : TouchedFor(file))
      touched.push_back(std::move(path));
    read.push_back(file.path);
  };
  for (const GameFile* file :
       {&installation.civilisation, &installation.personalities, &installation.english})
    add(*file);
  for (const GameFile& table : installation.tables)
    add(table);
  // The strategies are never replaced, so their own path is enough here, without the further paths
  // that TouchedFor gives for a file.
  touched.push_back(installation.strategies.path);
  read.push_back(installation.strategies.path);
  for (const ScenarioStrategies& scenario : installation.scenario_strategies) {
    touched.push_back(scenario.strategies.path);
    read.push_back(scenario.strategies.path);
  }

  FindOthersAndLinksOut(touched, read, found);
}

void FindOthersAndLinksOut(const std::vector<std::string>& touched,
                           const std::vector<std::string>& read, std::vector<InTheWay>& found) {
  const auto once = [&found](InTheWay entry) {
    for (const InTheWay& seen : found) {
      // The cause counts too: one path may stand in the list for two reasons, each with its own
      // fix. Entries that found held before the call are compared as well.
      if (seen.path == entry.path && seen.cause == entry.cause)
        return;
    }
    found.push_back(std::move(entry));
  };
  const auto leads_out = [&once](const std::string& path) {
    // The entry names the link, not the path asked about, so many files behind one linked folder
    // give one entry.
    if (const auto out = platform::FirstLinkOut(path))
      once({out->link, false, Blocking::LeadsOut, "", "", out->target});
  };
  for (const std::string& path : touched) {
    if (const auto others = platform::NotRoots(path))
      once({others->path, platform::EntryAt(others->path) == platform::Entry::Folder,
            Blocking::RootsOnly, others->owner, "", ""});
    // A link at the name itself is only ever removed or refused, never followed.
    leads_out(platform::FolderOf(path));
  }
  // Here the last name counts too, since reading follows it: for "a/b.txt" the loop above asks
  // about "a", this one about "a/b.txt" itself.
  for (const std::string& path : read)
    leads_out(path);
}
