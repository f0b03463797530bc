#include "platform/FileFaults.h"

#include "platform/SystemFile.h"

#include <numeric>

namespace platform::faults {
namespace {

// One process, one thread: the file layer is used from the user interface's thread only.
Counts performed;
FileOp armed_op = FileOp::Open;
std::uint64_t armed_at = 0; // the count of armed_op that fails; 0: nothing armed
// Further faults armed beside the one above: the kind and the count that fails.
std::vector<std::pair<FileOp, std::uint64_t>> also_armed;
bool journal_kept = false;
std::vector<Operation> journal;

} // namespace

std::uint64_t Counts::Total() const {
  return std::accumulate(of.begin(), of.end(), 0ULL);
}

void Reset() {
  performed = {};
  armed_at = 0;
  also_armed.clear();
  journal_kept = false;
  journal = {};
}

Counts Performed() {
  return performed;
}

void FailNth(FileOp op, std::uint64_t nth) {
  armed_op = op;
  armed_at = nth == 0 ? 0 : performed[op] + nth;
}

void AlsoFailNth(FileOp op, std::uint64_t nth) {
  if (nth != 0)
    also_armed.emplace_back(op, performed[op] + nth);
}

void StartJournal() {
  journal_kept = true;
}

std::vector<Operation> Journal() {
  return journal;
}

int Strike(FileOp op, std::string_view path, std::string_view target) {
  const std::uint64_t count = ++performed.of[static_cast<int>(op)];
  if (journal_kept)
    journal.push_back({op, std::string(path), std::string(target)});
  if (armed_at != 0 && op == armed_op && count == armed_at) {
    armed_at = 0;
    return sys::FaultCode(op);
  }
  for (auto armed = also_armed.begin(); armed != also_armed.end(); ++armed) {
    if (armed->first == op && armed->second == count) {
      also_armed.erase(armed);
      return sys::FaultCode(op);
    }
  }
  return 0;
}

} // namespace platform::faults
