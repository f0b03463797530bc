// An exception in the middle of a run (here: memory running out at each allocation in turn)
// ends the run and reaches its caller; on the way out every file is closed and every
// temporary file removed, and the game's files are as they were, or, when it strikes while
// the files are being replaced, each is wholly old or wholly new.

#include "Fixtures.h"
#include "Installation.h"
#include "Judge.h"
#include "Model.h"
#include "OpenFiles.h"
#include "RecordingHost.h"

#include "rewrite/Run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// 0: no failure armed; n: the nth allocation from now on fails, once.
long fail_countdown = 0;
long allocations = 0;

void* Allocate(std::size_t size) {
  ++allocations;
  if (fail_countdown > 0 && --fail_countdown == 0)
    throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size))
    return memory;
  throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace {

using installation::Files;
constexpr std::uint32_t kSeed = 4242;

TEST(RunException, LeavesNoOpenFileNoTemporaryAndNoHalfReplacedFile) {
  const Files old = installation::SampleGame();
  const Files replaced = installation::Model(old, kSeed).files;
  std::vector<std::string> order = {installation::CivilisationPath, installation::PersonalitiesPath,
                                    installation::EnglishTablePath};
  for (const std::string& table : installation::model::OtherTables(old))
    order.push_back(table);
  long clean = 0;
  {
    installation::GameFolder folder(old);
    RecordingHost host;
    allocations = 0;
    RandomizationRun(host, kSeed);
    clean = allocations;
    ASSERT_TRUE(host.Closed());
  }
  ASSERT_GT(clean, 10);
  int untouched = 0;
  for (long n = 1; n <= clean; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(clean));
    installation::GameFolder folder(old);
    RecordingHost host;
    bool thrown = false;
    const int open_before = OpenFileCount();
    fail_countdown = n;
    try {
      RandomizationRun(host, kSeed);
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    fail_countdown = 0;
    ASSERT_TRUE(thrown);
    EXPECT_EQ(OpenFileCount(), open_before) << "a file left open";
    EXPECT_FALSE(host.Closed());
    const Files after = folder.Now();
    EXPECT_TRUE(installation::Temporaries(after).empty());
    if (installation::NotUnchangedButKept(old, after).empty()) {
      ++untouched;
      continue;
    }
    // Struck after the last replace: every file is new. Never some new and some old: what
    // was replaced when memory ran out in the middle is put back.
    for (const std::string& path : order)
      EXPECT_EQ(after.at(path), replaced.at(path)) << path;
    if (HasFailure())
      return;
  }
  // Almost every allocation happens while the files are written, before any replace.
  EXPECT_GT(untouched, clean * 9 / 10);
}

} // namespace
