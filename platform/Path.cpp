#include "platform/Path.h"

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

} // namespace platform
