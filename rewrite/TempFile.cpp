#include "rewrite/TempFile.h"

#include "platform/Path.h"

#include <utility>

std::string TempPathIn(const std::string& folder, const std::string& name) {
  // Appended, not "~" + name: MinGW's g++ 12 at -O3 warns of a false overlap there.
  std::string temp = "~";
  temp += name;
  return platform::JoinPath({folder, temp});
}

TempFile::TempFile(platform::FileHandle stream, std::string path, std::string target)
    : stream_(std::move(stream)), path_(std::move(path)), target_(std::move(target)) {}

std::unique_ptr<TempFile> TempFile::Create(const std::string& path, const std::string& target,
                                           platform::FileError* error) {
  // Owned before the file exists: should anything throw once the system has created it, the
  // destructor removes it again.
  std::unique_ptr<TempFile> temp(new TempFile(nullptr, path, target));
  if (!platform::DeleteFile(path, error, /*missing_ok=*/true) ||
      !(temp->stream_ = platform::FileCreate(path, error, platform::CreateMode::Exclusive))) {
    temp->done_ = true; // whatever stands at path now is not ours to remove
    return nullptr;
  }
  return temp;
}

TempFile::~TempFile() {
  if (!done_) {
    platform::FileError ignored;
    Discard(&ignored);
  }
}

bool TempFile::Finish(platform::FileError* error) {
  const bool synced = stream_->Sync();
  const bool closed = stream_->Close();
  if (synced && closed)
    return true;
  if (stream_->Error()) {
    *error = *stream_->Error();
  } else {
    error->operation = synced ? platform::FileOp::Close : platform::FileOp::Sync;
    error->path = path_;
    error->reason = "failed";
  }
  return false;
}

bool TempFile::Keep(platform::FileError* error) {
  if (!platform::RenameFile(path_, target_, error))
    return false;
  done_ = true;
  return true;
}

bool TempFile::KeepNew(platform::FileError* error) {
  if (!platform::RenameNewFile(path_, target_, error))
    return false;
  done_ = true;
  return true;
}

void TempFile::KeepInPlace() {
  stream_.reset();
  done_ = true;
}

bool TempFile::Discard(platform::FileError* error) {
  // Closed first: Windows removes no file that is still open.
  stream_.reset();
  done_ = true;
  return platform::DeleteFile(path_, error, /*missing_ok=*/true);
}
