#include "platform/FileFaults.h"

#include "platform/SystemFile.h"

#include <numeric>
#include <optional>

namespace platform::faults {
namespace {

// One process, one thread: the file layer is used from the user interface's thread only.
Counts performed;
struct Armed {
  FileOp op = FileOp::Open;
  std::uint64_t from = 0; // the first count of op that fails
  std::uint64_t to = 0;   // the last one
  Fault fault = Fault::Usual;
  int code = 0; // the system's code to fail with, where not fault's usual one
};
std::optional<Armed> primary;  // FailNth's
std::vector<Armed> also_armed; // armed beside it
bool journal_kept = false;
std::vector<Operation> journal;
bool pausing = true;
Hook hook = nullptr;
std::uint64_t pauses = 0;
std::uint64_t paused_milliseconds = 0;
std::uint64_t copied = 0;

Armed Arm(FileOp op, std::uint64_t nth, Fault fault, std::uint64_t times) {
  const std::uint64_t from = performed[op] + nth;
  return {op, from, from + (times == 0 ? 0 : times - 1), fault};
}

} // namespace

std::uint64_t Counts::Total() const {
  return std::accumulate(of.begin(), of.end(), 0ULL);
}

void Reset() {
  performed = {};
  primary.reset();
  also_armed.clear();
  journal_kept = false;
  journal = {};
  pausing = false;
  pauses = 0;
  paused_milliseconds = 0;
  copied = 0;
  hook = nullptr;
}

void CallBeforeEach(Hook each) {
  hook = each;
}

Counts Performed() {
  return performed;
}

void FailNth(FileOp op, std::uint64_t nth, Fault fault, std::uint64_t times) {
  primary.reset();
  if (nth != 0 && times != 0)
    primary = Arm(op, nth, fault, times);
}

void AlsoFailNth(FileOp op, std::uint64_t nth, Fault fault, std::uint64_t times) {
  if (nth != 0 && times != 0)
    also_armed.push_back(Arm(op, nth, fault, times));
}

void AlsoFailNthWithCode(FileOp op, std::uint64_t nth, int code, std::uint64_t times) {
  if (nth != 0 && times != 0) {
    also_armed.push_back(Arm(op, nth, Fault::Usual, times));
    also_armed.back().code = code;
  }
}

std::uint64_t Pauses() {
  return pauses;
}

std::uint64_t PausedMilliseconds() {
  return paused_milliseconds;
}

std::uint64_t Copied() {
  return copied;
}

void CountCopied(std::uint64_t bytes) {
  copied += bytes;
}

void Pause(int milliseconds) {
  ++pauses;
  paused_milliseconds += static_cast<std::uint64_t>(milliseconds);
  if (pausing)
    sys::Pause(milliseconds);
}

void StartJournal() {
  journal_kept = true;
}

std::vector<Operation> Journal() {
  return journal;
}

int Strike(FileOp op, std::string_view path, std::string_view target) {
  if (hook)
    hook(op, path);
  const std::uint64_t count = ++performed.of[static_cast<int>(op)];
  if (journal_kept)
    journal.push_back({op, std::string(path), std::string(target)});
  const auto strikes = [&](const Armed& fault) {
    return fault.op == op && count >= fault.from && count <= fault.to;
  };
  const auto code = [op](const Armed& fault) {
    return fault.code != 0 ? fault.code : sys::FaultCode(op, fault.fault);
  };
  if (primary && strikes(*primary))
    return code(*primary);
  for (const Armed& fault : also_armed) {
    if (strikes(fault))
      return code(fault);
  }
  return 0;
}

} // namespace platform::faults
