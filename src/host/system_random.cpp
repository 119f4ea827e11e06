#include "host/system_random.h"

#include <ctime>

namespace bravik::host {

void SystemRandom::randomize() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The time of day to the nanosecond: two runs started in the same second still differ.
  seed(static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec));
}

// SplitMix64 (Steele, Lea, Flood 2014), upper half of each output.
std::uint32_t SystemRandom::next() {
  state_ += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

std::uint32_t SystemRandom::below(std::uint32_t bound) {
  if (bound == 0) return 0;
  // Draws below 2^32 mod bound would make the low results likelier: draw again.
  const std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
  std::uint32_t x = next();
  while (x < threshold) x = next();
  return x % bound;
}

}  // namespace bravik::host
