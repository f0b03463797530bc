#pragma once

// Where the sweeps keep their many copies of a game: in memory when there is room, where
// writing and syncing them costs no disk.

#include <cstdint>
#include <filesystem>
#include <sys/statvfs.h>
#include <unistd.h>

namespace reliability {

inline std::filesystem::path InMemory() {
  struct statvfs memory;
  if (statvfs("/dev/shm", &memory) == 0 &&
      memory.f_bavail * memory.f_frsize >= (std::uint64_t{256} << 20) &&
      access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

} // namespace reliability
