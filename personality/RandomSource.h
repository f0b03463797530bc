#pragma once

#include <cstdint>

// The program's one pseudo-random generator: a 64-bit state whose low word is shared by two
// linear congruential draws. Draw15 advances the low word alone; Draw31 advances the whole
// state. The game's personalities depend on the exact interleaving, so both must be kept.
// Until the first Seed the generator stands as Seed(1) leaves it. Main thread only.
namespace RandomSource {

void Seed(std::uint32_t seed);
std::int32_t Draw31(); // 0 .. 2147483647
std::int32_t Draw15(); // 0 .. 32767

// The raw state, for tests that check the documented seeding.
std::uint32_t LowWord();
std::uint32_t HighWord();

} // namespace RandomSource
