/*
 * Lists the paths a run touches for one game file and, while the process keeps root's rights,
 * turns what FindOthersAndLinksOut gathers about such paths into a single stop.
 */
#include "rewrite/Owners.h"

#include "platform/Folder.h"
#include "platform/Path.h"
#include "platform/Rights.h"
#include "rewrite/Backup.h"
#include "rewrite/InTheWay.h"
#include "rewrite/TempFile.h"

std::vector<std::string> TouchedFor(const GameFile& file) {
  return {file.path, file.temp_path, file.old_path, CopyPathOf(file.path),
          TempPathIn(platform::JoinPath({BackupFolderName, file.folder}), file.name)};
}

Stop OnlyRoots(const std::vector<std::string>& touched, const std::vector<std::string>& read) {
  // Without root's rights nothing is looked up and nothing stops here.
  if (!platform::KeepsRootsRights())
    return std::nullopt;
  std::vector<InTheWay> found;
  FindOthersAndLinksOut(touched, read, found);
  if (found.empty())
    return std::nullopt;
  return messages::InTheWayBox(found, {platform::CurrentFolder(), "root", true});
}
