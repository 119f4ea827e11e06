/*
 * Runs synthetic 16-bit signals through the resampler from 49716 Hz and checks level, pitch,
 * independence from block size and a constant input. The tests convert a whole buffer with
 * resampleAll; the chunking test takes that result as its reference and pulls the same input
 * through a Resampler, whose process call fetches samples from a source callback. Level, pitch and
 * constant checks look only at the middle of the output, since the filter disturbs both ends.
 */
#include "card/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace bravik::card {
namespace {

std::vector<std::int16_t> sine(double hz, double amplitude, std::size_t n, double rate = 49716) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
  return s;
}

// RMS of the middle of a buffer, away from the filter's run-in and run-out.
double rms(const std::vector<float>& v) {
  double sum = 0;
  const std::size_t from = v.size() / 4, to = 3 * v.size() / 4;
  for (std::size_t i = from; i < to; ++i) sum += double{v[i]} * v[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Resampler, KeepsTonesInTheBandAndRemovesWhatWouldFoldBack) {
  struct Case {
    std::uint32_t rate;
    double hz;
    double minGain, maxGain;
  };
  const Case cases[] = {
      {48000, 1000, 0.995, 1.005}, {44100, 440, 0.995, 1.005}, {48000, 18000, 0.98, 1.02},
      {96000, 5000, 0.995, 1.005}, {48000, 24500, 0.0, 0.003},  // above 24 kHz: would alias to 23.5 kHz
      {44100, 23000, 0.0, 0.003},                               // above 22.05 kHz
  };
  for (const Case& c : cases) {
    const auto in = sine(c.hz, 10000, 49716 / 2);  // half a second
    const auto out = resampleAll(in, 49716, c.rate);
    EXPECT_EQ(out.size(), c.rate / 2) << c.rate;
    // Unity gain means the RMS of a sine of amplitude 10000, about 7071, so the 0.003 ceiling lets
    // through an RMS of about 21.
    const double gain = rms(out) / (10000 / std::sqrt(2.0));
    EXPECT_GE(gain, c.minGain) << c.hz << " Hz to " << c.rate;
    EXPECT_LE(gain, c.maxGain) << c.hz << " Hz to " << c.rate;
  }
}

TEST(Resampler, KeepsThePitch) {
  // 1 kHz at the chip's rate is 1 kHz at 44.1 kHz: count the upward zero crossings in 0.5 s.
  const auto out = resampleAll(sine(1000, 8000, 49716), 49716, 44100);
  int crossings = 0;
  // This window is the middle half second of 44100 output samples. Each cycle goes from negative
  // to non-negative once, so 1000 Hz gives 500.
  for (std::size_t i = 11025; i < 11025 + 22050; ++i)
    if (out[i - 1] < 0 && out[i] >= 0) ++crossings;
  EXPECT_EQ(crossings, 500);
}

TEST(Resampler, ChunkingDoesNotChangeTheOutput) {
  const auto in = sine(3000, 12000, 20000);
  const auto whole = resampleAll(in, 49716, 48000);
  Resampler r(49716, 48000);
  std::size_t next = 0;
  const Resampler::Source source = [&](std::span<std::int16_t> chunk) {
    // The resampler may ask for samples beyond the input, so the tail is filled with zeros.
    for (auto& s : chunk) s = next < in.size() ? in[next++] : std::int16_t{0};
  };
  std::vector<float> pieces;
  // Block sizes run 1, 38, 75 and so on, wrapping after 700; the min below trims the last block to
  // end exactly at whole.size().
  for (std::size_t size = 1; pieces.size() < whole.size(); size = size % 700 + 37) {
    std::vector<float> part(std::min(size, whole.size() - pieces.size()));
    r.process(part, source);
    pieces.insert(pieces.end(), part.begin(), part.end());
  }
  ASSERT_EQ(pieces.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_FLOAT_EQ(pieces[i], whole[i]) << i;
}

TEST(Resampler, SilenceStaysSilentAndDcStaysDc) {
  const std::vector<std::int16_t> dc(5000, -1234);
  const auto out = resampleAll(dc, 49716, 48000);
  for (std::size_t i = 100; i < out.size() - 100; ++i) ASSERT_NEAR(out[i], -1234.0f, 0.05f) << i;
}

}  // namespace
}  // namespace bravik::card
