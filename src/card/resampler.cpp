#include "card/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bravik::card {
namespace {

constexpr int halfTaps = Resampler::taps / 2;
// Kaiser window for about 80 dB of stop-band attenuation at 64 taps (beta = 0.1102 (A - 8.7)).
constexpr double kaiserBeta = 7.86;
// The transition band of that filter, in cycles per input sample ((A - 8) / (14.36 taps)).
constexpr double transitionWidth = 0.078;

double besselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// The windowed sinc at a distance of d input samples from the output's time.
double kernel(double d, double cutoff) {
  const double edge = d / halfTaps;
  if (edge <= -1.0 || edge >= 1.0) return 0.0;
  const double window = besselI0(kaiserBeta * std::sqrt(1.0 - edge * edge)) / besselI0(kaiserBeta);
  const double x = 2.0 * cutoff * d;
  const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  return 2.0 * cutoff * sinc * window;
}

}  // namespace

Resampler::Resampler(std::uint32_t inputRate, std::uint32_t outputRate)
    : inputRate_(inputRate),
      outputRate_(outputRate),
      table_(static_cast<std::size_t>(phases + 1) * taps),
      history_(halfTaps - 1, 0.0f) {
  // The stop band starts at the lower Nyquist frequency, so nothing folds back into the band.
  const double nyquist = 0.5 * std::min(inputRate, outputRate) / inputRate;
  const double cutoff = nyquist - transitionWidth / 2.0;
  for (int p = 0; p <= phases; ++p) {
    float* row = &table_[static_cast<std::size_t>(p) * taps];
    const double fraction = static_cast<double>(p) / phases;
    double sum = 0.0;
    for (int j = 0; j < taps; ++j) sum += kernel(j - (halfTaps - 1) - fraction, cutoff);
    for (int j = 0; j < taps; ++j)
      row[j] = static_cast<float>(kernel(j - (halfTaps - 1) - fraction, cutoff) / sum);
  }
}

float Resampler::at(std::size_t index, std::uint64_t phaseFraction) const {
  // phaseFraction: the output's position between two input samples, in 1/2^32 steps.
  const std::uint64_t scaled = phaseFraction * phases;
  const auto p = static_cast<std::size_t>(scaled >> 32);
  const float w = static_cast<float>(scaled & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
  const float* a = &table_[p * taps];
  const float* b = a + taps;
  const float* x = &history_[index];
  float sumA = 0.0f;
  float sumB = 0.0f;
  for (int j = 0; j < taps; ++j) {
    sumA += x[j] * a[j];
    sumB += x[j] * b[j];
  }
  return sumA + (sumB - sumA) * w;
}

void Resampler::process(std::span<float> out, const Source& source) {
  if (out.empty()) return;
  // history_[0] is the input sample at position_ - (halfTaps - 1).
  const std::uint64_t steps = remainder_ + (out.size() - 1) * std::uint64_t{inputRate_};
  const std::uint64_t lastPosition = position_ + steps / outputRate_;
  const std::uint64_t needed = lastPosition - position_ + taps;
  if (history_.size() < needed) {
    fetch_.resize(static_cast<std::size_t>(needed - history_.size()));
    source(fetch_);
    for (const std::int16_t s : fetch_) history_.push_back(static_cast<float>(s));
  }
  std::size_t index = 0;
  for (float& sample : out) {
    const std::uint64_t fraction = (remainder_ << 32) / outputRate_;
    sample = at(index, fraction);
    remainder_ += inputRate_;
    const std::uint64_t advance = remainder_ / outputRate_;
    remainder_ %= outputRate_;
    position_ += advance;
    index += advance;
  }
  history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<float> resampleAll(std::span<const std::int16_t> input, std::uint32_t inputRate,
                               std::uint32_t outputRate) {
  const std::uint64_t count = (input.size() * std::uint64_t{outputRate} + inputRate - 1) / inputRate;
  std::vector<float> out(static_cast<std::size_t>(count));
  Resampler resampler(inputRate, outputRate);
  std::size_t next = 0;
  resampler.process(out, [&](std::span<std::int16_t> chunk) {
    for (std::int16_t& s : chunk) s = next < input.size() ? input[next++] : std::int16_t{0};
  });
  return out;
}

}  // namespace bravik::card
