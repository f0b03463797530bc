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

} // namespace platform
