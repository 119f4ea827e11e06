// The block-wise chip against the plain per-sample model of the same rules, on random register
// traffic covering every register group, rhythm mode, CSM, NTS and WSE changes and key-offs at
// any time: the outputs must agree to the bit.
#include <gtest/gtest.h>

#include <algorithm>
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

// The same traffic with its writes made straight to the chip, several at a sample boundary,
// so that spans start right after writes (a key-on edge, a tremolo depth the sample before
// still used, a key-off and key-on at once that is no retrigger).
TEST(Opl2Reference, WritesStraightToTheChip) {
  for (std::uint32_t seed : {4u, 5u, 6u})
    expectSameWithDirectWrites(randomTraffic(seed, 25000), 25000, "seed " + std::to_string(seed));
}

// Every attack, decay and release rate keyed before the very first sample, so that the
// envelope clock's first samples after power-on (where its counter stands at 0) take part,
// then keyed off and on again later.
TEST(Opl2Reference, EveryRateFromTheFirstSample) {
  for (int base = 1; base <= 15; base += 2) {
    std::vector<TimedWrite> before = {{0, 0x01, 0x20}};
    Stream later;
    for (int c = 0; c < 9; ++c) {
      const int o = (c / 3) * 8 + c % 3;
      const int ar = std::min(15, base + c % 2), dr = (base + c) % 16, rr = (base + 2 * c) % 16;
      const int ksr = c % 3 == 0 ? 0x10 : 0;
      for (auto [reg, value] : {std::pair{0x20 + o, 0x21 | ksr},
                                {0x23 + o, 0x01 | ksr},
                                {0x43 + o, 0x00},
                                {0x60 + o, ar << 4 | dr},
                                {0x63 + o, ar << 4 | dr},
                                {0x80 + o, (c % 16) << 4 | rr},
                                {0x83 + o, (15 - c) << 4 | rr},
                                {0xC0 + c, c & 0x0F},
                                {0xA0 + c, 0x40 + 29 * c},
                                {0xB0 + c, 0x20 | (c % 8) << 2 | 1}})
        before.push_back({0, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
      later.at(3000 + 111 * static_cast<std::uint64_t>(c), 0xB0 + c, (c % 8) << 2 | 1);
      later.at(7000 + 77 * static_cast<std::uint64_t>(c), 0xB0 + c, 0x20 | (c % 8) << 2 | 1);
    }
    expectSameAsReference(later.writes, 12000, "rates from " + std::to_string(base), before);
  }
}

}  // namespace
}  // namespace bravik::opl2
