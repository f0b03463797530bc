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

// Every plain allocation of the test binary comes here; the array and nothrow forms are
// replaced too, so that each allocation and its release meet the same allocator (a sanitizer's
// own operator new would otherwise be paired with our free). Over-aligned forms are left alone:
// a run allocates nothing over-aligned.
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

void* operator new[](std::size_t Size) {
  return ::operator new(Size);
}

void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(Size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  return ::operator new(Size, std::nothrow);
}

void operator delete(void* Memory) noexcept {
  std::free(Memory);
}
void operator delete[](void* Memory) noexcept {
  std::free(Memory);
}
void operator delete(void* Memory, std::size_t) noexcept {
  std::free(Memory);
}
void operator delete[](void* Memory, std::size_t) noexcept {
  std::free(Memory);
}
void operator delete(void* Memory, const std::nothrow_t&) noexcept {
  std::free(Memory);
}
void operator delete[](void* Memory, const std::nothrow_t&) noexcept {
  std::free(Memory);
}
