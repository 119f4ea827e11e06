// Tremolo and vibrato: depth with both depth bits, and rate, from rendered output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "opl2/chip.h"
#include "opl2/test_voice.h"

namespace bravik::opl2 {
namespace {

using namespace test_voice;

constexpr double decibelsPerUnit = 20.0 * 0.30102999566398120 / 32.0;  // 1/32 octave of level

// Attenuation in units at every 4th sample: F 256, block 7, MULT 8 step the phase by a quarter
// period a sample, so samples 1, 5, 9, ... sit exactly on the sine's flat top.
std::vector<double> tremoloUnits(bool deep, std::size_t samples) {
  Chip chip;
  chip.writeRegister(0xBD, deep ? 0x80 : 0x00);
  Voice v;
  v.fnum = 256;
  v.block = 7;
  v.mult = 8;
  v.am = true;
  keyOn(chip, v);
  const auto out = render(chip, samples);
  std::vector<double> units;
  for (std::size_t n = 1; n < out.size(); n += 4) units.push_back(-decibels(out[n], 4084) / decibelsPerUnit);
  return units;
}

TEST(Opl2Lfo, TremoloDepthFollowsItsBit) {
  for (bool deep : {true, false}) {
    const auto units = tremoloUnits(deep, 14000);
    const auto [low, high] = std::minmax_element(units.begin(), units.end());
    EXPECT_NEAR(*low, 0.0, 0.1);
    // 26 units = 4.9 dB (data sheet: 4.8 dB) deep, 6 units = 1.1 dB (1 dB) shallow.
    EXPECT_NEAR(*high, deep ? 26.0 : 6.0, 0.1) << "DAM " << deep;
  }
}

TEST(Opl2Lfo, TremoloRepeatsEvery13440Samples) {
  const auto units = tremoloUnits(true, 2 * 13440 + 2000);
  // First sample of each maximum, in samples.
  std::vector<std::size_t> peaks;
  for (std::size_t k = 1; k < units.size(); ++k)
    if (units[k] > 25.9 && units[k - 1] < 25.9) peaks.push_back(4 * k + 1);
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[1] - peaks[0], 13440u);  // 3.70 Hz
  // A triangle: the level rises one unit per 256 samples (4 blocks of 64).
  EXPECT_NEAR(units[(peaks[0] - 1) / 4 - 64], 25.0, 0.1);
}

// Frequency of each 1024-sample stretch of F 1023, block 4 with vibrato.
std::vector<double> vibratoCents(bool deep, int segments) {
  Chip chip;
  chip.writeRegister(0xBD, deep ? 0x40 : 0x00);
  Voice v;
  v.fnum = 1023;
  v.block = 4;
  v.vib = true;
  keyOn(chip, v);
  const auto out = render(chip, static_cast<std::size_t>(segments) * 1024);
  const double plain = 1023.0 * 16 * Chip::sampleRate / 1048576.0;
  std::vector<double> result;
  for (int s = 0; s < segments; ++s) {
    const auto stretch = std::span(out).subspan(static_cast<std::size_t>(s) * 1024 + 8, 1008);
    result.push_back(cents(measuredFrequency(stretch), plain));
  }
  return result;
}

TEST(Opl2Lfo, VibratoStepsThroughItsEightPositions) {
  // F-number offsets per 1024 samples from reset, r = F >> 7 = 7: deep 0, r/2, r, r/2, 0, ...
  // (peak 7/1023 = 11.8 cents; data sheet: 14), shallow half of that (3/1023 = 5.1 cents).
  static constexpr int offsets[2][8] = {{0, 1, 3, 1, 0, -1, -3, -1}, {0, 3, 7, 3, 0, -3, -7, -3}};
  for (bool deep : {true, false}) {
    const auto measured = vibratoCents(deep, 16);  // two periods: 8192 samples each, 6.07 Hz
    for (int s = 0; s < 16; ++s) {
      const int offset = offsets[deep ? 1 : 0][s % 8];
      const double expected = 1200.0 * std::log2((1023.0 + offset) / 1023.0);
      EXPECT_NEAR(measured[static_cast<std::size_t>(s)], expected, 0.5) << "DVB " << deep << " segment " << s;
    }
  }
}

TEST(Opl2Lfo, VibratoNeedsHighFNumbers) {
  // r = F >> 7 is 0 below F 128: no vibrato at all.
  Chip chip;
  chip.writeRegister(0xBD, 0x40);
  Voice v;
  v.fnum = 127;
  v.block = 7;
  v.vib = true;
  keyOn(chip, v);
  const auto out = render(chip, 4 * 1024);
  const double plain = 127.0 * 128 * Chip::sampleRate / 1048576.0;
  for (int s = 0; s < 4; ++s)
    EXPECT_NEAR(
        cents(measuredFrequency(std::span(out).subspan(static_cast<std::size_t>(s) * 1024 + 8, 1008)), plain), 0,
        0.5);
}

}  // namespace
}  // namespace bravik::opl2
