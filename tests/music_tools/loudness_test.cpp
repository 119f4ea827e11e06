// Loudness by ITU-R BS.1770-4 against figures that follow from the standard itself.
#include "music_tools/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace bravik::music {
namespace {

constexpr double chipRate = 49716.0;

std::vector<std::int16_t> sine(double hz, double amplitude, double seconds, double rate = chipRate) {
  std::vector<std::int16_t> x(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
  return x;
}

TEST(Loudness, TheFilterAt48kHzIsTheOneTheStandardTabulates) {
  const KWeighting k = kWeighting(48000);
  EXPECT_NEAR(k.shelf.b0, 1.53512485958697, 1e-9);
  EXPECT_NEAR(k.shelf.b1, -2.69169618940638, 1e-9);
  EXPECT_NEAR(k.shelf.b2, 1.19839281085285, 1e-9);
  EXPECT_NEAR(k.shelf.a1, -1.69065929318241, 1e-9);
  EXPECT_NEAR(k.shelf.a2, 0.73248077421585, 1e-9);
  EXPECT_NEAR(k.highPass.a1, -1.99004745483398, 1e-9);
  EXPECT_NEAR(k.highPass.a2, 0.99007225036621, 1e-9);
}

TEST(Loudness, AFullScaleSineOf997HzIsMinus3Point01AtTheChipsRate) {
  // The standard's own example: a 0 dBFS sine at 997 Hz on one channel reads -3.01 LUFS.
  EXPECT_NEAR(integratedLoudness(sine(997, 32767, 5), chipRate), -3.01, 0.02);
  EXPECT_NEAR(integratedLoudness(sine(997, 32767, 5, 48000), 48000), -3.01, 0.02);
  // 20 dB down reads 20 LU less.
  EXPECT_NEAR(integratedLoudness(sine(997, 3277, 5), chipRate), -23.01, 0.02);
}

TEST(Loudness, TheGatesLeaveOutSilenceAndTheQuietParts) {
  // A tone with as long a silence after it: the blocks of silence are under the absolute gate,
  // and of the 40 blocks that hold the tone, three hold only 3, 2 and 1 of its four 100 ms
  // steps. By hand: 10 log10((37 + 0.75 + 0.5 + 0.25) / 40) = -0.166 LU against the tone alone.
  const auto tone = sine(997, 3277, 4);
  const double alone = integratedLoudness(tone, chipRate);
  const double straddled = 10 * std::log10(38.5 / 40);
  std::vector<std::int16_t> x = tone;
  x.resize(tone.size() * 2, 0);
  EXPECT_NEAR(integratedLoudness(x, chipRate), alone + straddled, 0.01);
  // A part 30 dB down is under the relative gate (10 LU under the ungated level) and counts
  // no more than the silence did.
  const auto quiet = sine(997, 104, 4);
  std::vector<std::int16_t> y = tone;
  y.insert(y.end(), quiet.begin(), quiet.end());
  EXPECT_NEAR(integratedLoudness(y, chipRate), alone + straddled, 0.01);
  // Silence, and less than one 400 ms block, read as nothing.
  EXPECT_EQ(integratedLoudness(std::vector<std::int16_t>(chipRate * 2, 0), chipRate), -120);
  EXPECT_EQ(integratedLoudness(sine(997, 32767, 0.3), chipRate), -120);
}

}  // namespace
}  // namespace bravik::music
