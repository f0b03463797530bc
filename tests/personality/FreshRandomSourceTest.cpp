// Runs in a process of its own: the generator must start as Seed(1) leaves it.
#include "personality/RandomSource.h"

#include <gtest/gtest.h>

TEST(RandomSourceAtStart, StandsAsAfterSeedOne) {
  const std::uint32_t low = RandomSource::LowWord();
  const std::uint32_t high = RandomSource::HighWord();
  const std::int32_t first = RandomSource::Draw31();

  RandomSource::Seed(1);
  EXPECT_EQ(RandomSource::LowWord(), low);
  EXPECT_EQ(RandomSource::HighWord(), high);
  EXPECT_EQ(RandomSource::Draw31(), first);
}
