#pragma once

// The tests' paths as the program holds them: UTF-8. On Windows a std::filesystem::path made
// from a std::string, or read back as one, goes through the C runtime's code page, which has
// no room for most of the world's folder names; from and to UTF-8 it goes through nothing. On
// Linux both are the same bytes.

#include <filesystem>
#include <string>
#include <string_view>

namespace installation {

inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// With '/' between names, as the installations' maps name their files.
inline std::string GenericUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

} // namespace installation
