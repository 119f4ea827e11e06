// The block-wise chip against the plain per-sample model of the same rules, on random register
// traffic covering every register group, rhythm mode, CSM, NTS and WSE changes and key-offs at
// any time: the outputs must agree to the bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "opl2/reference_compare.h"

namespace bravik::opl2 {
namespace {

// Mostly melodic traffic with long block-friendly gaps; now and then rhythm mode, CSM with
// timer 1 running, NTS or WSE flips, and writes to the holes between registers.
std::vector<TimedWrite> randomTraffic(std::uint32_t seed, std::uint64_t samples) {
  Lcg rng{seed};
  std::vector<TimedWrite> writes;
  const auto add = [&](std::uint64_t at, std::uint32_t reg, std::uint32_t value) {
    writes.push_back({at, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  };
  add(0, 0x01, 0x20);
  add(0, 0x02, 0xF0);
  add(0, 0x04, 0x01);
  std::uint64_t t = 0;
  while (t < samples) {
    t += rng.next() % 4 == 0 ? rng.next() % 300 : rng.next() % 4;
    const std::uint32_t kind = rng.next() % 100;
    const std::uint32_t value = rng.next() & 0xFF;
    if (kind < 70) {
      static constexpr std::uint32_t groups[] = {0x20, 0x40, 0x60, 0x80, 0xE0};
      add(t, groups[rng.next() % 5] + rng.next() % 0x20, value);
    } else if (kind < 92) {
      static constexpr std::uint32_t groups[] = {0xA0, 0xB0, 0xC0};
      add(t, groups[rng.next() % 3] + rng.next() % 16, value);
    } else if (kind < 96) {
      add(t, 0xBD, value & (rng.next() % 3 == 0 ? 0xFF : 0xDF));
    } else if (kind < 98) {
      add(t, 0x08, value & (rng.next() % 4 == 0 ? 0xC0 : 0x40));
    } else {
      add(t, 0x01, value & 0x20);
    }
  }
  return writes;
}

TEST(Opl2Reference, BlockwiseChipMatchesThePlainModelOnRandomTraffic) {
  for (std::uint32_t seed : {1u, 2u, 3u})
    expectSameAsReference(randomTraffic(seed, 25000), 25000, "seed " + std::to_string(seed));
}

}  // namespace
}  // namespace bravik::opl2
