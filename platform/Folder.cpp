#include "platform/Folder.h"

#include "platform/FileFaults.h"
#include "platform/SystemFile.h"

#include <algorithm>

namespace platform {

bool ListFolders(const std::string& folder, std::vector<std::string>* names, FileError* error) {
  names->clear();
  // Reading a folder is opening it, as far as the fault seam is concerned.
  int code = faults::Strike(FileOp::Open, folder);
  if (code == 0)
    code = sys::ListFolders(folder, names);
  if (code != 0) {
    names->clear();
    if (error)
      *error = FileError::Of(FileOp::Open, folder, code);
    return false;
  }
  std::sort(names->begin(), names->end());
  return true;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  FileIdentity identity;
  if (!sys::Identity(path, &identity.volume, &identity.index))
    return std::nullopt;
  return identity;
}

bool IsLink(const std::string& path) {
  return sys::IsLink(path);
}

Entry EntryAt(const std::string& path) {
  switch (sys::EntryAt(path)) {
  case sys::Entry::Nothing:
    return Entry::Nothing;
  case sys::Entry::File:
    return Entry::File;
  case sys::Entry::Folder:
    return Entry::Folder;
  case sys::Entry::Link:
    return Entry::Link;
  case sys::Entry::Other:
    break;
  }
  return Entry::Other;
}

} // namespace platform
