#pragma once

#include <initializer_list>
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

} // namespace platform
