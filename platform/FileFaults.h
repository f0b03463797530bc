#pragma once

// The test seam of the file services. Every operation the layer performs on the system is
// counted here, and a test can make the nth one of a kind fail with the platform's own error
// code, exactly where a real failure would strike. Unarmed it costs one counter increment.
// SyncFolder counts as a Sync; FileExists, which changes nothing, is not counted. A position
// query or a seek inside a handle's read-ahead performs nothing on the system, so it is not
// counted either.

#include "platform/File.h"

#include <array>
#include <cstdint>

namespace platform::faults {

struct Counts {
  std::array<std::uint64_t, FileOpCount> of{};
  std::uint64_t operator[](FileOp op) const { return of[static_cast<int>(op)]; }
  std::uint64_t Total() const;
};

// Zeroes the counts and disarms every fault.
void Reset();
// The operations performed since the last Reset.
Counts Performed();
// Makes the nth operation of kind op from now on fail (1: the very next one), once. One fault
// is armed at a time: arming replaces the previous one; nth 0 disarms.
void FailNth(FileOp op, std::uint64_t nth);

// For the file layer only: counts one operation of kind op about to be performed on the
// system, and returns the error code it must fail with instead, or 0 to go ahead.
int Strike(FileOp op);

} // namespace platform::faults
