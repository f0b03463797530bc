#include "platform/Path.h"

#include <algorithm>

namespace platform {
namespace {

#ifdef _WIN32
constexpr char Separator = '\\';
// Windows takes either slash; a path the player typed may hold both.
bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}
#else
constexpr char Separator = '/';
bool IsSeparator(char c) {
  return c == '/';
}
#endif

} // namespace

const char PathSeparator = Separator;

std::string JoinPath(std::initializer_list<std::string_view> parts) {
  std::string path;
  for (std::string_view part : parts) {
    if (part.empty())
      continue;
    if (!path.empty() && !IsSeparator(path.back()))
      path += Separator;
    path += part;
  }
  return path;
}

std::string FolderOf(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1]))
    --end;
  if (end == 0)
    return ".";
  // Drop the separators between the folder and the name, but keep a root's own.
  while (end > 1 && IsSeparator(path[end - 1]))
    --end;
  return path.substr(0, end);
}

std::string_view NameOf(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back()))
    path.remove_suffix(1);
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1]))
    --start;
  return path.substr(start);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::vector<std::string>> PathParts(std::string_view path) {
  std::vector<std::string> parts;
  for (std::size_t from = 0; from <= path.size();) {
    std::size_t to = path.find('/', from);
    if (to == std::string_view::npos)
      to = path.size();
    const std::string_view part = path.substr(from, to - from);
    from = to + 1;
    if (part.empty() || part == ".")
      continue;
    if (part != "..")
      parts.emplace_back(part);
    else if (parts.empty())
      return std::nullopt;
    else
      parts.pop_back();
  }
  return parts;
}

std::string JoinedParts(const std::vector<std::string>& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i)
    path += (i ? "/" : "") + parts[i];
  return path;
}

std::optional<std::string> InsideFolder(const std::string& folder, const std::string& path) {
  const auto parts = PathParts(path);
  if (!parts)
    return std::nullopt;
  const std::string normal = "/" + JoinedParts(*parts, parts->size());
  if (folder == "/")
    return normal.substr(1);
  if (normal == folder)
    return "";
  if (normal.starts_with(folder + "/"))
    return normal.substr(folder.size() + 1);
  return std::nullopt;
}

} // namespace platform
