#include "rewrite/InTheWay.h"

#include "platform/File.h"
#include "platform/Folder.h"
#include "platform/Path.h"
#include "platform/System.h"
#include "rewrite/Backup.h"
#include "rewrite/Installation.h"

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
  for (const GameFile* file : files)
    AddOnce(folders, WhereTheCopyGoes(file->folder));

  std::vector<InTheWay> found;
  const auto look = [&found](const std::string& path, bool folder) {
    // The game folder by its whole path: "." says nothing to a player.
    if (const auto why = platform::WhyNotWritable(path, folder))
      found.push_back({path == "." ? platform::CurrentFolder() : path, folder, BlockingOf(*why),
                       why->owner, why->reason});
  };
  for (const GameFile* file : files)
    look(file->path, false);
  for (const std::string& folder : folders)
    look(folder, true);
  return found;
}
