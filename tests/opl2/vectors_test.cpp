// Whole-chip output for two fixed register sets, sample for sample, against the worked vectors
// of the chip's fact sheet (computed from the die-derived rules and cross-checked against a
// cycle-exact reference with the OPL2 modulator delay).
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

void expectRun(const std::vector<std::int16_t>& out, std::size_t first,
               const std::vector<int>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(out[first + i], expected[i]) << "sample " << first + i;
}

TEST(Opl2Vectors, AdditiveCarrierWithSilentModulator) {
  const Writes writes = {{0x01, 0x20}, {0xC0, 0x01}, {0x20, 0x01}, {0x40, 0x3F}, {0x60, 0x00},
                         {0x80, 0x00}, {0x23, 0x21}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x00},
                         {0xA0, 0x57}, {0xB0, 0x31}};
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

}  // namespace
}  // namespace bravik::opl2
