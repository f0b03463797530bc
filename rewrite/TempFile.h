#pragma once

// A temporary file beside the file it is to replace: written in full first, then either kept,
// which renames it over its target in one atomic step, or discarded, which removes it. Until
// one of the two has happened the destructor discards it, so that no early return and no
// exception leaves a half-written temporary behind.

#include "platform/File.h"

#include <memory>
#include <string>

// Where the temporary file of the file name in folder stands: beside it, named with "~" in front.
std::string TempPathIn(const std::string& folder, const std::string& name);

class TempFile {
public:
  // Creates path afresh for writing: whatever stands there (an old temporary, a link planted
  // there) is removed first and the file is then created exclusively, so that no write can go
  // through a link into another file. Returns null and fills error when that fails.
  static std::unique_ptr<TempFile> Create(const std::string& path, const std::string& target,
                                          platform::FileError* error);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // The open file while it is being written.
  platform::File& Stream() { return *stream_; }
  const std::string& Path() const { return path_; }

  // Forces everything written to the disk and closes the file.
  bool Finish(platform::FileError* error);
  // Renames the finished file over its target.
  bool Keep(platform::FileError* error);
  // Renames the finished file to its target, which must not exist: nothing is replaced.
  bool KeepNew(platform::FileError* error);
  // Leaves the file on disk under its own name (its contents are still wanted).
  void KeepInPlace();
  // Closes the file if it is open and removes it.
  bool Discard(platform::FileError* error);
  // Kept, kept in place or discarded: nothing more happens to it.
  bool Done() const { return done_; }

private:
  TempFile(platform::FileHandle stream, std::string path, std::string target);

  platform::FileHandle stream_;
  std::string path_;
  std::string target_;
  bool done_ = false; // kept or discarded
};
