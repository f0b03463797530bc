#include "rewrite/Owners.h"

#include "platform/Path.h"
#include "platform/Rights.h"
#include "rewrite/Backup.h"
#include "rewrite/TempFile.h"

std::vector<std::string> TouchedFor(const GameFile& file) {
  return {file.path, file.temp_path, file.old_path, CopyPathOf(file.path),
          TempPathIn(platform::JoinPath({BackupFolderName, file.folder}), file.name)};
}

Stop OnlyRoots(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (const auto others = platform::NotRoots(path))
      return messages::NotRoots(*others);
  }
  return std::nullopt;
}
