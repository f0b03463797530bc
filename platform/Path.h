#pragma once

#include <initializer_list>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

namespace platform {

// The separator of the platform's paths: '\\' on Windows, '/' elsewhere.
extern const char PathSeparator;

// Joins relative components with the platform's separator.
std::string JoinPath(std::initializer_list<std::string_view> parts);

// The folder part of a path ("." when there is none).
std::string FolderOf(const std::string& path);

// The last part of a path, separators at its end aside ("Game" of "C:\\Games\\Game\\").
std::string_view NameOf(std::string_view path);

// Whether two names are the same but for the case of ASCII letters, as Windows and the game
// compare folder names.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The game folder's links are judged by their text, as the player reads them: the parts of a
// '/'-separated path with "." and ".." taken out; nothing when ".." climbs above its start.
std::optional<std::vector<std::string>> PathParts(std::string_view path);
// The first count of those parts joined again with '/'.
std::string JoinedParts(const std::vector<std::string>& parts, std::size_t count);
// Where the absolute path lies below the absolute folder, by the same rule, relative to it (""
// for folder itself); nothing when it lies elsewhere.
std::optional<std::string> InsideFolder(const std::string& folder, const std::string& path);

} // namespace platform
