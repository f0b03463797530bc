#include "platform/Folder.h"

#include "platform/FileFaults.h"
#include "platform/Path.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <optional>
#include <vector>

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

namespace {

// Where the link at link, which names target, leads, relative to the working folder: "" for the
// working folder itself; nothing when it leads out of it.
std::optional<std::string> LeadInside(const std::string& link, const std::string& target) {
  if (target.starts_with('/'))
    return InsideFolder(sys::CurrentFolder(), target);
  const auto parts = PathParts(FolderOf(link) + "/" + target);
  if (!parts)
    return std::nullopt;
  return JoinedParts(*parts, parts->size());
}

// As the system gives up on a chain of links.
constexpr int LongestChain = 40;

std::optional<LinkOut> FirstLinkOut(const std::string& path, int chain) {
  for (std::size_t at = path.find('/');; at = path.find('/', at + 1)) {
    const std::string on_the_way = path.substr(0, at);
    std::string target;
    if (!on_the_way.empty() && sys::EntryAt(on_the_way) == sys::Entry::Link &&
        sys::ReadLink(on_the_way, &target) == 0) {
      const std::optional<std::string> lead = LeadInside(on_the_way, target);
      if (!lead)
        return LinkOut{on_the_way, target};
      if (chain < LongestChain)
        if (auto out = FirstLinkOut(*lead, chain + 1))
          return out;
    }
    if (at == std::string::npos)
      return std::nullopt;
  }
}

} // namespace

std::string LinkedFileInside(const std::string& path) {
  std::string current = path;
  for (int link = 0; link < LongestChain && sys::EntryAt(current) == sys::Entry::Link; ++link) {
    std::string target;
    if (sys::ReadLink(current, &target) != 0 || target.empty())
      return path;
    const std::optional<std::string> next = LeadInside(current, target);
    if (!next || next->empty())
      return path;
    current = *next;
  }
  return sys::EntryAt(current) == sys::Entry::File ? current : path;
}

std::optional<LinkOut> FirstLinkOut(const std::string& path) {
  return FirstLinkOut(path, 0);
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
