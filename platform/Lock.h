#pragma once

// Keeping a second copy of the program off a game folder while a run changes its files. The
// lock is the system's own on a file of the game folder: it ends with the process that holds
// it, also when that process is killed.

#include "platform/File.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Lock {
public:
  enum class Outcome {
    Held,        // this process holds it
    Unsupported, // the file system cannot lock (some network folders): go on without
    Taken,       // another process holds it
    Failed,      // the file could not be opened or locked: error says why
  };

  // Opens the file at path, creating it when missing, and locks it without waiting.
  static Outcome Take(const std::string& path, std::unique_ptr<Lock>* lock, FileError* error);
  ~Lock(); // lets go
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

private:
  explicit Lock(std::intptr_t native) : native_(native) {}
  std::intptr_t native_;
};

} // namespace platform
