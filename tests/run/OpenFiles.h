#pragma once

// How many files the process has open, where the system shows it (Linux): a run must close
// every file it opened, whatever stopped it.

#include <filesystem>

// -1 where it cannot be told.
inline int OpenFileCount() {
  namespace fs = std::filesystem;
  // Under Wine the listing is there but shows Wine's own descriptors, which come and go.
  if (fs::path("/").make_preferred().string() != "/")
    return -1;
  const fs::path listing = "/proc/self/fd";
  std::error_code error;
  if (!fs::is_directory(listing, error))
    return -1;
  int count = 0;
  for (auto it = fs::directory_iterator(listing, error); !error && it != fs::directory_iterator();
       it.increment(error))
    ++count;
  return error ? -1 : count;
}
