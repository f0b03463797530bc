#include "rewrite/Owners.h"

#include "platform/Folder.h"
#include "platform/Path.h"
#include "platform/Rights.h"
#include "rewrite/Backup.h"
#include "rewrite/TempFile.h"

std::vector<std::string> TouchedFor(const GameFile& file) {
  return {file.path, file.temp_path, file.old_path, CopyPathOf(file.path),
          TempPathIn(platform::JoinPath({BackupFolderName, file.folder}), file.name)};
}

Stop OnlyRoots(const std::vector<std::string>& touched, const std::vector<std::string>& read) {
  if (!platform::KeepsRootsRights())
    return std::nullopt;
  for (const std::string& path : touched) {
    if (const auto others = platform::NotRoots(path))
      return messages::NotRoots(*others);
    // A link at the name itself is only ever removed or refused, never followed.
    if (const auto out = platform::FirstLinkOut(platform::FolderOf(path)))
      return messages::LeadsOut(*out);
  }
  for (const std::string& path : read) {
    if (const auto out = platform::FirstLinkOut(path))
      return messages::LeadsOut(*out);
  }
  return std::nullopt;
}
