// Whole-chip output for fixed register sets, sample for sample. The first two are worked from
// the die-derived rules (docs/opl2.md); without the OPL2's one-sample modulator delay the same
// rules agree sample for sample with a cycle-exact emulator. The rhythm vector's numbers come
// from tests/opl2/vectors.py, a plain model of the rules written apart from this code, which
// reproduces the first two before it gives them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "opl2/chip.h"

namespace bravik::opl2 {
namespace {

using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

std::vector<std::int16_t> renderAfter(const Writes& writes, std::size_t samples) {
  Chip chip;
  for (auto [reg, value] : writes) chip.writeRegister(reg, value);
  std::vector<std::int16_t> out(samples);
  chip.generate(out);
  return out;
}

void expectRun(const std::vector<std::int16_t>& out, std::size_t first, const std::vector<int>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(out[first + i], expected[i]) << "sample " << first + i;
}

TEST(Opl2Vectors, AdditiveCarrierWithSilentModulator) {
  const Writes writes = {{0x01, 0x20}, {0xC0, 0x01}, {0x20, 0x01}, {0x40, 0x3F}, {0x60, 0x00}, {0x80, 0x00},
                         {0x23, 0x21}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x00}, {0xA0, 0x57}, {0xB0, 0x31}};
  const auto out = renderAfter(writes, 1008);
  expectRun(out, 0, {0, 137, 263, 413, 537, 662, 809, 931, 1052, 1198, 1317, 1436, 1575, 1690, 1828, 1935});
  // The silent modulator adds its negative zero (-1) in its negative half, which begins at
  // sample 96 (phase 514). Its output reaches the sum one sample late on the OPL2, so sample
  // 96 still lacks it: -63 where a chip without the delay gives -64.
  expectRun(out, 96, {-63, -190, -340, -465, -588, -738, -860, -1007});
  expectRun(out, 1000, {4062, 4074, 4084, 4084, 4084, 4074, 4062, 4052});
}

TEST(Opl2Vectors, FeedbackFmWithDeepTremoloAndVibrato) {
  const Writes writes = {{0x01, 0x20}, {0xBD, 0xC0}, {0x20, 0x21}, {0x40, 0x50}, {0x60, 0xE2},
                         {0x80, 0x74}, {0xE0, 0x00}, {0x23, 0x61}, {0x43, 0x00}, {0x63, 0xD4},
                         {0x83, 0x45}, {0xE3, 0x00}, {0xC0, 0x0A}, {0xA0, 0x57}, {0xB0, 0x31}};
  const auto out = renderAfter(writes, 5998);
  expectRun(out, 0, {0, 0, 0, 0, 5, 17, 41, 139});
  expectRun(out, 8, {383, 615, 856, 1335, 1789, 1930, 2042, 2234});
  expectRun(out, 1000, {-3255, -3291, -3327, -3327, -3335, -3371, -3363, -3363});
  expectRun(out, 5990, {-2449, -2437, -2397, -2385, -2353, -2315, -2289, -2259});
}

// Rhythm mode with all five drums keyed by BDh (deep tremolo on): a bass drum with feedback on
// channel 6, hi-hat (absolute sine) and half-sine snare on channel 7, tom-tom with vibrato and
// cymbal with tremolo on channel 8. The hi-hat, snare and cymbal phases are derived from the
// channel 7 modulator's and channel 8 carrier's phases and the noise generator, and every
// drum counts twice in the sum.
TEST(Opl2Vectors, RhythmModeWithEveryDrumKeyed) {
  const Writes writes = {{0x01, 0x20},
                         // bass drum: slots 12 (10h) and 15 (13h)
                         {0x30, 0x00},
                         {0x50, 0x0B},
                         {0x70, 0xF8},
                         {0x90, 0x47},
                         {0xF0, 0x00},
                         {0x33, 0x21},
                         {0x53, 0x00},
                         {0x73, 0xF6},
                         {0x93, 0x46},
                         {0xF3, 0x00},
                         {0xC6, 0x08},
                         {0xA6, 0x58},
                         {0xB6, 0x09},
                         // hi-hat: slot 13 (11h); snare: slot 16 (14h)
                         {0x31, 0x21},
                         {0x51, 0x02},
                         {0x71, 0xF7},
                         {0x91, 0x58},
                         {0xF1, 0x02},
                         {0x34, 0x21},
                         {0x54, 0x04},
                         {0x74, 0xF7},
                         {0x94, 0x58},
                         {0xF4, 0x01},
                         {0xA7, 0x57},
                         {0xB7, 0x0A},
                         // tom-tom: slot 14 (12h); cymbal: slot 17 (15h)
                         {0x32, 0x62},
                         {0x52, 0x04},
                         {0x72, 0xF6},
                         {0x92, 0x48},
                         {0xF2, 0x00},
                         {0x35, 0xA1},
                         {0x55, 0x03},
                         {0x75, 0xE5},
                         {0x95, 0x38},
                         {0xF5, 0x00},
                         {0xC8, 0x0E},
                         {0xA8, 0xC0},
                         {0xB8, 0x0D},
                         {0xBD, 0xBF}};
  const auto out = renderAfter(writes, 4016);
  expectRun(out, 0,
            {0, 2530, 7414, 7996, 7930, 8188, 8526, 9248, 9560, 10332, 11072, 11140, 11776, 12412, 12838, 13432});
  expectRun(out, 300, {64, -952, 538, -528, -358, 998, -62, 236, 386, 1530, 1658, 15394, 3044, 1970, 3398, 2250});
  expectRun(out, 4000,
            {4198, 4126, 3818, 4018, 3662, 3858, 3552, 3710, 3380, 3312, 6606, 3368, 3286, 2954, 3100, 2766});
}

}  // namespace
}  // namespace bravik::opl2
