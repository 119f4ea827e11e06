// A chip's saved state taken up by a second chip: from there on the two give the same samples,
// with tremolo, vibrato, the rhythm section's noise, feedback and the timers' CSM pulse in
// play, whatever the second chip held before. Bytes it does not take leave it as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "opl2/chip.h"

namespace bravik::opl2 {
namespace {

// Registers a song touches, plus the rhythm and depth bits and the timers.
constexpr std::array<std::uint8_t, 13> groups = {0x20, 0x40, 0x60, 0x80, 0xE0, 0x20, 0x40,
                                                 0x60, 0x80, 0xE0, 0xA0, 0xB0, 0xC0};

struct Writes {
  std::mt19937 random;
  explicit Writes(unsigned seed) : random(seed) {}
  // A burst of writes, then a stretch of samples.
  void play(Chip& a, Chip* b, std::size_t samples) {
    for (int i = 0; i < 6; ++i) {
      const std::uint8_t group = groups[random() % groups.size()];
      const auto reg = static_cast<std::uint8_t>(group >= 0xA0 ? group + random() % 9 : group + random() % 22);
      const auto value = static_cast<std::uint8_t>(random());
      write(a, b, reg, value);
    }
    if (random() % 5 == 0) write(a, b, 0xBD, static_cast<std::uint8_t>(random()));
    if (random() % 9 == 0) write(a, b, 0x08, static_cast<std::uint8_t>(random() & 0xC0));
    if (random() % 7 == 0) write(a, b, 0x02, static_cast<std::uint8_t>(random()));
    if (random() % 7 == 0) write(a, b, 0x04, static_cast<std::uint8_t>(random() & 0x63));
    std::vector<std::int16_t> outA(samples), outB(samples);
    a.generate(outA);
    if (b != nullptr) {
      b->generate(outB);
      ASSERT_EQ(outA, outB);
    }
  }
  static void write(Chip& a, Chip* b, std::uint8_t reg, std::uint8_t value) {
    a.writeRegister(reg, value);
    if (b != nullptr) b->writeRegister(reg, value);
  }
};

TEST(ChipState, ASecondChipGoesOnSampleForSample) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    Chip host;
    host.writeRegister(0x01, 0x20);
    Writes writes(seed);
    for (int burst = 0; burst < 300; ++burst) writes.play(host, nullptr, 1 + writes.random() % 700);
    const std::vector<std::uint8_t> state = host.saveState();
    ASSERT_EQ(state.size(), Chip::stateBytes);

    Chip phone;  // with a past of its own, which the state replaces
    Writes(seed + 100).play(phone, nullptr, 3000);
    ASSERT_TRUE(phone.restoreState(state));
    EXPECT_EQ(phone.saveState(), state);
    EXPECT_EQ(phone.samplePosition(), host.samplePosition());
    for (int burst = 0; burst < 300; ++burst) {
      writes.play(host, &phone, 1 + writes.random() % 3000);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(ChipState, BytesItDoesNotTakeLeaveTheChipAsItWas) {
  Chip chip;
  Writes(7).play(chip, nullptr, 5000);
  const std::vector<std::uint8_t> good = chip.saveState();
  const std::vector<std::uint8_t> before = chip.saveState();
  struct Case {
    const char* what;
    std::size_t at;  // byte to change (or the new length, for the size cases)
    int value;       // -1: cut to `at` bytes; -2: one byte more
  };
  const std::size_t ops = 1 + 256 + 2 + 7;
  const std::size_t clocks = ops + 18 * 7 + 9 * 8;
  const Case cases[] = {
      {"version", 0, 2},
      {"short", good.size() - 1, -1},
      {"empty", 0, -1},
      {"long", 0, -2},
      {"vibrato step", 257, 8},
      {"csm pulse", 258, 2},
      {"timer bits", 259 + 2, 8},
      {"divider", 259 + 6, 16},
      {"phase", ops + 3, 0x08},
      {"envelope", ops + 5, 0x02},
      {"envelope state", ops + 6, 4},
      {"feedback history", ops + 18 * 7 + 3, 0x40},
      {"tremolo step", clocks + 8, 210},
      {"noise", clocks + 8 + 1 + 4 + 2, 0x80},
      {"dac", good.size() - 1, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = good;
    if (c.value == -1) bad.resize(c.at);
    else if (c.value == -2) bad.push_back(0);
    else bad[c.at] = static_cast<std::uint8_t>(c.value);
    EXPECT_FALSE(chip.restoreState(bad)) << c.what;
    EXPECT_EQ(chip.saveState(), before) << c.what;
  }
}

}  // namespace
}  // namespace bravik::opl2
