#include "personality/RandomSource.h"

namespace RandomSource {
namespace {

constexpr std::uint32_t kDraw15Multiplier = 0x015A4E35u;
constexpr std::uint64_t kDraw31Multiplier = (std::uint64_t{0x15A} << 32) | 0x4E35u;

std::uint64_t MakeSeeded(std::uint32_t seed) {
  // Seeding discards one Draw15, which touches the low word only.
  return seed * kDraw15Multiplier + 1u;
}

std::uint64_t state = MakeSeeded(1);

} // namespace

void Seed(std::uint32_t seed) {
  state = MakeSeeded(seed);
}

std::int32_t Draw15() {
  std::uint32_t low = static_cast<std::uint32_t>(state) * kDraw15Multiplier + 1u;
  state = (state & 0xFFFFFFFF00000000u) | low;
  return static_cast<std::int32_t>((low >> 16) & 0x7FFFu);
}

std::int32_t Draw31() {
  state = state * kDraw31Multiplier + 1u;
  return static_cast<std::int32_t>((state >> 32) & 0x7FFFFFFFu);
}

std::uint32_t LowWord() {
  return static_cast<std::uint32_t>(state);
}
std::uint32_t HighWord() {
  return static_cast<std::uint32_t>(state >> 32);
}

} // namespace RandomSource
