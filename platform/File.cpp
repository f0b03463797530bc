// The shared half of the file services: buffering, error reports and the fault seam. The
// system calls themselves are in posix/ or win32/ (SystemFile.h).

#include "platform/File.h"

#include "platform/FileFaults.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace platform {

sys::NativeGuard::~NativeGuard() {
  if (native != NoNative)
    Close(native);
}

namespace {

// Reads ask the system for a block of this size at least; writes gather up to this much.
constexpr std::size_t BlockSize = 64 * 1024;
// Room beside a block for the bytes a scan keeps when it asks for more (a marker's length).
constexpr std::size_t KeepRoom = 4 * 1024;

// Every call on the system passes the fault seam first, which counts it (and, when a test
// asks, writes it down with its path) and may fail it.
template <typename Call>
int Checked(FileOp op, std::string_view path, std::string_view target, Call call) {
  if (const int fault = faults::Strike(op, path, target))
    return fault;
  return call();
}
template <typename Call> int Checked(FileOp op, std::string_view path, Call call) {
  return Checked(op, path, {}, call);
}

// A removal, rename or link that failed in a way that may pass by itself (a virus scanner
// looking at a file just written) is tried again every RetryPause for about a second.
constexpr int RetryPause = 50;
constexpr int Retries = 20;

// The error of a removal, rename or link that did not pass: whether another program holds one
// of its files, the file is read-only, or the rights are lacking, told by looking again. Held
// is any program with the file open: one that lets it be deleted still keeps Windows from
// renaming over it, and after a second of tries it is not letting go.
FileError Diagnosed(FileOp op, const std::string& path, int code, const std::string& target = {}) {
  FileError error = FileError::Of(op, path, code, target);
  if (!sys::MayPass(code))
    return error;
  for (const std::string* file : {&target, &path}) {
    if (!file->empty() && sys::IsHeld(sys::ProbeInUse(*file))) {
      error.cause = Cause::Held;
      error.held = *file;
      return error;
    }
  }
  if (error.cause == Cause::Held)
    return error; // it was let go meanwhile
  for (const std::string* file : {&target, &path}) {
    if (!file->empty() && sys::IsRegularFile(*file) && sys::Writable(*file) != 0) {
      error.cause = Cause::ReadOnly;
      error.held = *file;
      return error;
    }
  }
  return error;
}

void Report(FileError* out, FileError error) {
  if (out)
    *out = std::move(error);
}

// Hands a freshly opened native file to a File; until the File holds it, a guard does.
FileHandle Adopt(sys::Native native, const std::string& path) {
  sys::NativeGuard guard{native};
  FileHandle file = std::make_unique<File>(native, path);
  guard.Release();
  return file;
}

} // namespace

const char* FileOpName(FileOp op) {
  switch (op) {
  case FileOp::Open:
    return "open";
  case FileOp::Create:
    return "create";
  case FileOp::Read:
    return "read";
  case FileOp::Seek:
    return "seek";
  case FileOp::Write:
    return "write";
  case FileOp::Sync:
    return "sync";
  case FileOp::Close:
    return "close";
  case FileOp::Rename:
    return "rename";
  case FileOp::Delete:
    return "delete";
  case FileOp::Link:
    return "link";
  case FileOp::Lock:
    return "lock";
  case FileOp::Own:
    return "own";
  case FileOp::MakeFolder:
    return "make_folder";
  }
  return "?";
}

FileError FileError::Of(FileOp op, std::string path, int code, std::string target) {
  FileError error;
  error.operation = op;
  error.path = std::move(path);
  error.target = std::move(target);
  error.reason = sys::ErrorText(code);
  // Every rename and link of a run stays in one folder, so this is never a second disk.
  if (sys::IsLedOut(code))
    error.reason = "a link on the way leads out of the game folder, and as root Quilmarch "
                   "changes nothing outside it";
  error.code = code;
  if (sys::IsLedOut(code))
    error.cause = Cause::LeadsOut;
  else if (sys::IsNotFound(code))
    error.cause = Cause::NotFound;
  else if ((op == FileOp::Link && sys::IsLinkUnsupported(code)) ||
           (op == FileOp::Lock && sys::IsLockUnsupported(code)))
    error.cause = Cause::Unsupported;
  else if (sys::IsHeld(code))
    error.cause = Cause::Held;
  else if (sys::IsAccessDenied(code))
    error.cause = Cause::NoRights;
  else if (sys::IsReadOnlyMedium(code))
    error.cause = Cause::ReadOnlyMedium;
  else if (sys::IsDiskFull(code))
    error.cause = Cause::DiskFull;
  return error;
}

std::string FileError::Describe() const {
  std::string text = "Could not ";
  switch (operation) {
  case FileOp::Seek:
    text += "move within '" + path + "'";
    break;
  case FileOp::Sync:
    text += "save '" + path + "' to the disk";
    break;
  case FileOp::Rename:
    text += "rename '" + path + "' to '" + target + "'";
    break;
  case FileOp::Link:
    text += "give '" + path + "' the second name '" + target + "'";
    break;
  case FileOp::Own:
    text += "set the owner and permissions of '" + path + "'";
    break;
  case FileOp::MakeFolder:
    text += "create the folder '" + path + "'";
    break;
  default:
    text += std::string(FileOpName(operation)) + " '" + path + "'";
    break;
  }
  return text + ": " + reason;
}

// The handle's state. At any time the handle is in one of three modes:
// - idle: nothing read ahead, nothing pending; logical == system;
// - reading: bytes [ahead_start, ahead_start + ahead_length) of the file are in ahead, the
//   system stands behind them, and logical lies within them or at their end;
// - writing: pending_length bytes wait to be written at system; logical is behind them.
struct File::Buffer {
  std::int64_t logical = 0;
  std::int64_t system = 0;

  std::unique_ptr<char[]> ahead;
  std::size_t ahead_capacity = 0;
  std::size_t ahead_length = 0;
  std::int64_t ahead_start = 0;

  std::unique_ptr<char[]> pending;
  std::size_t pending_length = 0;

  // The last read delivered nothing at system: the run's chained searches at the end of a
  // file then cost no system call each. Any seek or write makes it ask again.
  bool at_end = false;

  // Bytes read ahead from the logical position on.
  std::size_t Left() const {
    return ahead_length == 0 ? 0 : ahead_length - static_cast<std::size_t>(logical - ahead_start);
  }
  const char* Next() const { return ahead.get() + (logical - ahead_start); }
  void DropReadAhead() { ahead_length = 0; }
};

File::File(std::intptr_t native, std::string path)
    : native_(native), path_(std::move(path)), buffer_(std::make_unique<Buffer>()) {}

File::~File() {
  if (IsOpen())
    Close();
}

bool File::IsOpen() const {
  return native_ != sys::NoNative;
}

bool File::Fail(FileOp op, int code) {
  if (!error_)
    error_ = FileError::Of(op, path_, code);
  return false;
}

std::int64_t File::Tell() const {
  return IsOpen() ? buffer_->logical : -1;
}

bool File::SystemSeek(std::int64_t offset, int origin) {
  Buffer& b = *buffer_;
  std::int64_t position = 0;
  const int code =
      Checked(FileOp::Seek, path_, [&] { return sys::Seek(native_, offset, origin, &position); });
  if (code != 0)
    return Fail(FileOp::Seek, code);
  b.DropReadAhead();
  b.logical = b.system = position;
  b.at_end = false;
  return true;
}

bool File::PrepareToRead() {
  // Bytes written before a read belong in the file before it is read.
  return buffer_->pending_length == 0 || Flush();
}

bool File::PrepareToWrite() {
  Buffer& b = *buffer_;
  if (b.ahead_length == 0)
    return true;
  if (b.logical != b.system)
    return SystemSeek(b.logical, 0);
  b.DropReadAhead();
  return true;
}

std::int64_t File::Seek(std::int64_t offset, int origin) {
  if (!Usable())
    return -1;
  Buffer& b = *buffer_;
  if (origin == 0 || origin == 1) {
    const std::int64_t target = origin == 0 ? offset : b.logical + offset;
    if (target == b.logical)
      return target;
    if (b.ahead_length > 0 && target >= b.ahead_start &&
        target <= b.ahead_start + static_cast<std::int64_t>(b.ahead_length)) {
      b.logical = target;
      return target;
    }
    offset = target;
    origin = 0;
  }
  if (!PrepareToRead() || !SystemSeek(offset, origin))
    return -1;
  return b.logical;
}

bool File::Fill(std::size_t at_least) {
  Buffer& b = *buffer_;
  const std::size_t left = b.Left();
  if (left >= at_least)
    return true;
  if (!Usable() || !PrepareToRead() || b.at_end)
    return false;

  // Keep what is left at the front, and read on behind it. A scan that asks ever further
  // (a line without its end) finds the buffer grown to twice its need, so that what is kept
  // is copied a bounded number of times over, not once for every few bytes asked beyond it.
  if (b.ahead_capacity < at_least + KeepRoom || !b.ahead) {
    const std::size_t capacity =
        std::max({BlockSize, at_least, b.ahead_capacity == 0 ? 0 : 2 * at_least}) + KeepRoom;
    auto grown = std::unique_ptr<char[]>(new char[capacity]);
    if (left > 0)
      std::memcpy(grown.get(), b.Next(), left);
    faults::CountCopied(left);
    b.ahead = std::move(grown);
    b.ahead_capacity = capacity;
  } else if (left > 0 && b.Next() != b.ahead.get()) {
    std::memmove(b.ahead.get(), b.Next(), left);
    faults::CountCopied(left);
  }
  b.ahead_start = b.logical;
  b.ahead_length = left;

  while (b.ahead_length < at_least) {
    std::size_t delivered = 0;
    char* into = b.ahead.get() + b.ahead_length;
    // Reads end at block boundaries of the file where that still reads half a block or more:
    // the system copies whole pages then.
    std::size_t room = b.ahead_capacity - b.ahead_length;
    const std::size_t beyond =
        static_cast<std::size_t>((b.system + static_cast<std::int64_t>(room)) % BlockSize);
    if (beyond < room && room - beyond >= BlockSize / 2 &&
        b.ahead_length + room - beyond >= at_least)
      room -= beyond;
    const int code =
        Checked(FileOp::Read, path_, [&] { return sys::Read(native_, into, room, &delivered); });
    if (code != 0)
      return Fail(FileOp::Read, code);
    if (delivered == 0) {
      b.at_end = true;
      return false;
    }
    b.ahead_length += delivered;
    b.system += static_cast<std::int64_t>(delivered);
  }
  return true;
}

std::string_view File::Buffered(std::size_t at_least) {
  if (!IsOpen())
    return {};
  Fill(at_least);
  return {buffer_->Next(), buffer_->Left()};
}

void File::Advance(std::size_t n) {
  Buffer& b = *buffer_;
  b.logical += static_cast<std::int64_t>(std::min(n, b.Left()));
}

std::int64_t File::Read(void* buffer, std::int64_t count) {
  if (!IsOpen() || count < 0)
    return -1;
  Buffer& b = *buffer_;
  char* into = static_cast<char*>(buffer);
  std::size_t wanted = static_cast<std::size_t>(count);
  std::size_t delivered = 0;
  while (delivered < wanted) {
    if (b.Left() == 0 && wanted - delivered >= BlockSize && Usable()) {
      // A large read goes straight into the caller's buffer instead of through ours.
      if (!PrepareToRead())
        break;
      b.DropReadAhead();
      std::size_t got = 0;
      const int code = Checked(FileOp::Read, path_, [&] {
        return sys::Read(native_, into + delivered, wanted - delivered, &got);
      });
      if (code != 0) {
        Fail(FileOp::Read, code);
        break;
      }
      if (got == 0) {
        b.at_end = true;
        break;
      }
      delivered += got;
      b.logical = b.system += static_cast<std::int64_t>(got);
      continue;
    }
    const std::string_view view = Buffered();
    if (view.empty())
      break;
    const std::size_t take = std::min(view.size(), wanted - delivered);
    std::memcpy(into + delivered, view.data(), take);
    Advance(take);
    delivered += take;
  }
  if (delivered == 0 && wanted > 0 && error_)
    return -1;
  return static_cast<std::int64_t>(delivered);
}

std::int64_t File::Write(const void* data, std::int64_t count) {
  if (!Usable() || count < 0)
    return -1;
  if (count == 0)
    return 0;
  if (!PrepareToWrite())
    return -1;
  Buffer& b = *buffer_;
  b.at_end = false;
  if (!b.pending)
    b.pending = std::unique_ptr<char[]>(new char[BlockSize]);
  // Whole blocks go to the system as they are; the rest is gathered into the pending block,
  // which is written when it reaches the next block boundary of the file. So the system sees
  // block-sized pieces at block boundaries, whatever the sizes of the pieces written here:
  // writes off the page boundaries cost the system far more than the copy into the block.
  const char* next = static_cast<const char*>(data);
  std::size_t left = static_cast<std::size_t>(count);
  while (left > 0) {
    const std::size_t to_boundary = BlockSize - static_cast<std::size_t>(b.system % BlockSize);
    if (b.pending_length == 0 && to_boundary == BlockSize && left >= BlockSize) {
      const std::size_t whole = left - left % BlockSize;
      const int code =
          Checked(FileOp::Write, path_, [&] { return sys::Write(native_, next, whole); });
      if (code != 0) {
        Fail(FileOp::Write, code);
        return -1;
      }
      b.system += static_cast<std::int64_t>(whole);
      b.logical = b.system;
      next += whole;
      left -= whole;
      continue;
    }
    const std::size_t take = std::min(left, to_boundary - b.pending_length);
    std::memcpy(b.pending.get() + b.pending_length, next, take);
    b.pending_length += take;
    b.logical += static_cast<std::int64_t>(take);
    next += take;
    left -= take;
    if (b.pending_length == to_boundary && !Flush())
      return -1;
  }
  return count;
}

bool File::Flush() {
  if (!Usable())
    return false;
  Buffer& b = *buffer_;
  if (b.pending_length == 0)
    return true;
  const std::size_t size = std::exchange(b.pending_length, 0);
  const int code =
      Checked(FileOp::Write, path_, [&] { return sys::Write(native_, b.pending.get(), size); });
  if (code != 0)
    return Fail(FileOp::Write, code);
  b.system += static_cast<std::int64_t>(size);
  return true;
}

bool File::Sync() {
  if (!Flush())
    return false;
  const int code = Checked(FileOp::Sync, path_, [&] { return sys::Sync(native_); });
  return code == 0 || Fail(FileOp::Sync, code);
}

bool File::Close() {
  if (!IsOpen())
    return !error_;
  if (Usable())
    Flush();
  // A failed close still releases the native file, so the seam's fault must not keep it open.
  const int fault = faults::Strike(FileOp::Close, path_);
  const int code = sys::Close(native_);
  native_ = sys::NoNative;
  buffer_->ahead.reset();
  buffer_->pending.reset();
  buffer_->DropReadAhead();
  if (fault || code)
    Fail(FileOp::Close, fault ? fault : code);
  return !error_;
}

bool FileExists(const std::string& path) {
  return sys::IsRegularFile(path);
}

FileHandle FileOpen(const std::string& path, int /*mode*/, FileError* error) {
  sys::Native native = sys::NoNative;
  const int code = Checked(FileOp::Open, path, [&] { return sys::OpenForReading(path, &native); });
  if (code != 0 && !sys::IsNotAFile(code)) {
    Report(error, FileError::Of(FileOp::Open, path, code));
    return nullptr;
  }
  sys::NativeGuard guard{native};
  if (code != 0 || !sys::IsRegular(native)) {
    FileError refused;
    refused.operation = FileOp::Open;
    refused.path = path;
    refused.code = sys::NotAFileCode();
    refused.reason = "it is not a file but a named pipe, a device, a socket or a folder";
    refused.cause = Cause::NotAFile;
    Report(error, std::move(refused));
    return nullptr;
  }
  return Adopt(guard.Release(), path);
}

FileHandle FileCreate(const std::string& path, FileError* error, CreateMode mode) {
  sys::Native native = sys::NoNative;
  const bool exclusive = mode == CreateMode::Exclusive;
  const int code =
      Checked(FileOp::Create, path, [&] { return sys::Create(path, exclusive, &native); });
  if (code != 0) {
    Report(error, FileError::Of(FileOp::Create, path, code));
    return nullptr;
  }
  return Adopt(native, path);
}

namespace {

// A removal, rename or link of from (to to), tried again while it may pass by itself, and its
// error told when it does not.
template <typename Call>
bool Persisted(FileOp op, const std::string& from, const std::string& to, FileError* error,
               Call call, bool missing_ok = false) {
  int code = Checked(op, from, to, call);
  for (int retry = 0; code != 0 && sys::MayPass(code) && retry < Retries; ++retry) {
    faults::Pause(RetryPause);
    code = Checked(op, from, to, call);
  }
  if (code == 0 || (missing_ok && sys::IsNotFound(code)))
    return true;
  Report(error, Diagnosed(op, from, code, to));
  return false;
}

// An operation on path done once, its error reported as the system gave it.
template <typename Call>
bool Reported(FileOp op, const std::string& path, FileError* error, Call call) {
  const int code = Checked(op, path, call);
  if (code == 0)
    return true;
  Report(error, FileError::Of(op, path, code));
  return false;
}

} // namespace

bool DeleteFile(const std::string& path, FileError* error, bool missing_ok) {
  return Persisted(
      FileOp::Delete, path, {}, error, [&] { return sys::Remove(path); }, missing_ok);
}

bool RenameFile(const std::string& from, const std::string& to, FileError* error) {
  return Persisted(FileOp::Rename, from, to, error, [&] { return sys::Rename(from, to); });
}

bool RenameNewFile(const std::string& from, const std::string& to, FileError* error) {
  return Persisted(FileOp::Rename, from, to, error, [&] { return sys::RenameNew(from, to); });
}

bool LinkFile(const std::string& from, const std::string& to, FileError* error) {
  return Persisted(FileOp::Link, from, to, error, [&] { return sys::Link(from, to); });
}

bool CheckReplaceable(const std::string& path, FileError* error) {
  int code = sys::Writable(path);
  Cause cause = Cause::ReadOnly;
  if (code == 0) {
    code = sys::ProbeReplace(path);
    cause = Cause::Held;
  }
  if (code == 0)
    return true;
  FileError refused = FileError::Of(FileOp::Write, path, code);
  if (refused.cause == Cause::NoRights || refused.cause == Cause::Held)
    refused.cause = cause;
  Report(error, std::move(refused));
  return false;
}

std::optional<NotWritable> WhyNotWritable(const std::string& path, bool folder) {
  const int code = folder ? sys::FolderWritable(path) : sys::Writable(path);
  if (code == 0 || sys::IsNotFound(code))
    return std::nullopt;
  NotWritable why;
  why.reason = sys::ErrorText(code);
  if (sys::IsReadOnlyMedium(code)) {
    why.cause = Cause::ReadOnlyMedium;
    return why;
  }
  bool ours = true;
  if (sys::OwnerOf(path, &why.owner, &ours) && !ours)
    why.cause = Cause::NoRights;
  else
    why.owner.clear();
  return why;
}

bool OwnerOf(const std::string& path, std::string* name, bool* ours) {
  return sys::OwnerOf(path, name, ours);
}

bool SyncFolder(const std::string& folder, FileError* error) {
  return Reported(FileOp::Sync, folder, error, [&] { return sys::SyncFolder(folder); });
}

bool TakeAttributes(File& file, const File& like) {
  if (!file.IsOpen() || file.Error())
    return false;
  const int code = Checked(FileOp::Own, file.Path(),
                           [&] { return sys::TakeAttributes(file.native_, like.native_); });
  return code == 0 || file.Fail(FileOp::Own, code);
}

bool MakeFolder(const std::string& path, FileError* error) {
  return Reported(FileOp::MakeFolder, path, error, [&] { return sys::MakeFolder(path); });
}

std::string CurrentFolder() {
  return sys::CurrentFolder();
}

} // namespace platform
