#pragma once

// A fresh, empty folder for one test, removed with everything in it afterwards.

#include "installation/Utf8Path.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

class ScratchFolder {
public:
  ScratchFolder() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    do {
      path_ = base / ("quilmarch-test-" + std::to_string(entropy()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Folder() const { return installation::Utf8(path_); }
  std::string operator/(std::string_view name) const {
    return installation::Utf8(path_ / installation::PathOf(name));
  }

  // Writes a file with exactly these bytes, outside the code under test.
  std::string Put(std::string_view name, std::string_view bytes) const {
    const std::string path = *this / name;
    std::ofstream(installation::PathOf(path), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Every byte of a file, read outside the code under test.
  static std::string Contents(const std::string& path) {
    std::ifstream in(installation::PathOf(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

private:
  std::filesystem::path path_;
};
