#include "ExhaustedMemory.h"

#include "platform/FileFaults.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

bool Armed = false;
bool Struck = false;
std::uint64_t OpensWhenArmed = 0;

std::uint64_t Opens() {
  return platform::faults::Performed()[platform::FileOp::Open];
}

} // namespace

void ExhaustMemoryAfterNextOpen() {
  OpensWhenArmed = Opens();
  Struck = false;
  Armed = true;
}

bool MemoryWasExhausted() {
  return Struck;
}

// The replacement every allocation of the test binary goes through; the library's array and
// nothrow forms call it. Over-aligned forms do not, and a run allocates nothing over-aligned.
void* operator new(std::size_t Size) {
  if (Armed && Opens() > OpensWhenArmed) {
    Armed = false;
    Struck = true;
    throw std::bad_alloc();
  }
  if (void* Memory = std::malloc(Size == 0 ? 1 : Size)) {
    return Memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* Memory) noexcept {
  std::free(Memory);
}
void operator delete(void* Memory, std::size_t) noexcept {
  std::free(Memory);
}
