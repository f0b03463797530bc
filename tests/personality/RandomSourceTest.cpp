/*
 * Pins the generator's exact numbers and the way its two kinds of draw share one state. That state
 * is static and outlives a test, so every test seeds first and then checks draws or the two state
 * words in a fixed order.
 */
#include "personality/RandomSource.h"

#include <gtest/gtest.h>

#include <array>

TEST(RandomSource, SeedZeroLeavesLowWordOne) {
  RandomSource::Seed(0);
  EXPECT_EQ(RandomSource::LowWord(), 1u);
  EXPECT_EQ(RandomSource::HighWord(), 0u);
}

TEST(RandomSource, Seed12345GivesTheKnownSequence) {
  RandomSource::Seed(12345);
  EXPECT_EQ(RandomSource::LowWord(), 1002789326u);
  EXPECT_EQ(RandomSource::HighWord(), 0u);

  const std::array<std::int32_t, 6> expected = {1220244142, 1374406965, 308141128,
                                                1558318993, 598390725,  127510960};
  for (std::int32_t value : expected)
    EXPECT_EQ(RandomSource::Draw31(), value);
  EXPECT_EQ(RandomSource::Draw15(), 13118);
}

TEST(RandomSource, Draw15AdvancesTheLowWordOnly) {
  RandomSource::Seed(12345);
  RandomSource::Draw31(); // puts something into the high word
  const std::uint32_t high = RandomSource::HighWord();
  // If the high word were zero here, the comparison after the loop could not tell a Draw15 that
  // clears it from one that leaves it alone.
  ASSERT_NE(high, 0u);
  for (int i = 0; i < 100; ++i) {
    const std::int32_t value = RandomSource::Draw15();
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 32767);
  }
  EXPECT_EQ(RandomSource::HighWord(), high);
}

TEST(RandomSource, InterleavingChangesTheSequence) {
  RandomSource::Seed(7);
  RandomSource::Draw31();
  RandomSource::Draw15();
  const std::int32_t thirdOneWay = RandomSource::Draw31();

  RandomSource::Seed(7);
  RandomSource::Draw15();
  RandomSource::Draw31();
  const std::int32_t thirdOtherWay = RandomSource::Draw31();
  // Both runs make one draw of each kind before the third, so only their order differs.
  EXPECT_NE(thirdOneWay, thirdOtherWay);
}
