#pragma once

// The test seam of the file services. Every operation the layer performs on the system is
// counted here, and a test can make the nth one of a kind fail with the platform's own error
// code, exactly where a real failure would strike. Unarmed it costs one counter increment.
// SyncFolder counts as a Sync; FileExists and the other questions about what stands where,
// which change nothing, are not counted. A position
// query or a seek inside a handle's read-ahead performs nothing on the system, so it is not
// counted either.
//
// A test can also have the operations written down in order, each with its kind and path, to
// check what happens to which file when: that a file is on the disk before it is renamed over
// another, that nothing but a temporary file is ever removed. The journal is kept only when a
// test asks for it, so that otherwise no path is copied.

#include "platform/File.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::faults {

struct Counts {
  std::array<std::uint64_t, FileOpCount> of{};
  std::uint64_t operator[](FileOp op) const { return of[static_cast<int>(op)]; }
  std::uint64_t Total() const;
};

// One operation as the journal has it.
struct Operation {
  FileOp op = FileOp::Open;
  // The file opened, created, read, written, synced, closed or removed, as the layer was given
  // it (for a handle: the path it was opened with); a rename's old name; a SyncFolder's folder.
  std::string path;
  std::string target; // a rename's new name; empty for every other operation

  bool operator==(const Operation&) const = default;
};

// Zeroes the counts, disarms every fault, and empties and stops the journal.
void Reset();
// The operations performed since the last Reset.
Counts Performed();
// Makes the nth operation of kind op from now on fail (1: the very next one), and the times - 1
// operations of that kind after it, with the error fault names. One fault is armed at a time:
// arming replaces the previous one; nth 0 disarms.
void FailNth(FileOp op, std::uint64_t nth, Fault fault = Fault::Usual, std::uint64_t times = 1);
// Arms one more fault the same way, beside the one FailNth armed and any armed before, for the
// failures that only a second failure in the same run can reach.
void AlsoFailNth(FileOp op, std::uint64_t nth, Fault fault = Fault::Usual, std::uint64_t times = 1);
// As AlsoFailNth, failing with the system's own error code (errno on POSIX, GetLastError() on
// Windows): for the codes that different file systems give for the same refusal.
void AlsoFailNthWithCode(FileOp op, std::uint64_t nth, int code, std::uint64_t times = 1);

// The pauses the layer took between retries since the last Reset. Once a test has called
// Reset, pauses are only counted: no test waits.
std::uint64_t Pauses();
// Their lengths added up, in milliseconds, as they were asked for.
std::uint64_t PausedMilliseconds();

// Writes down every operation from now on until the next Reset, the ones failed here included
// (as attempted). The folder syncs are written down as the run asks for them on every system,
// also where the system half has nothing to do for them (Windows).
void StartJournal();
// The operations written down since StartJournal, in the order they were performed.
std::vector<Operation> Journal();

// Calls hook with each operation from now on until the next Reset, before it is performed and
// before any armed fault strikes: for a test program that must stop, signal or wait at a chosen
// operation of a run.
using Hook = void (*)(FileOp op, std::string_view path);
void CallBeforeEach(Hook hook);

// The bytes the read-ahead copied in memory since the last Reset: what was left of one fill,
// kept for the next one (moved to the front, or into a larger buffer). Counted always, as the
// operations are: a scan that looks ever further along a line must not copy ever more.
std::uint64_t Copied();

// For the file layer only: counts bytes the read-ahead copied in memory.
void CountCopied(std::uint64_t bytes);

// For the file layer only: waits between two tries of an operation that may succeed later.
void Pause(int milliseconds);

// For the file layer only: counts one operation of kind op on path (a rename's: from path to
// target) about to be performed on the system, and returns the error code it must fail with
// instead, or 0 to go ahead.
int Strike(FileOp op, std::string_view path, std::string_view target = {});

} // namespace platform::faults
