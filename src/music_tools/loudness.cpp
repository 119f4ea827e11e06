#include "music_tools/loudness.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace bravik::music {
namespace {

// The analogue prototypes behind the standard's 48 kHz coefficients.
constexpr double shelfHz = 1681.974450955533, shelfGainDb = 3.999843853973347, shelfQ = 0.7071752369554196;
constexpr double highPassHz = 38.13547087602444, highPassQ = 0.5003270373238773;

// Blocks of 400 ms overlapping by 75%: four steps of 100 ms each.
constexpr double stepSeconds = 0.1;
constexpr std::size_t stepsPerBlock = 4;
constexpr double absoluteGate = -70, relativeGate = -10;
constexpr double silent = -120;

struct Section {
  BiquadCoefficients c;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x) {
    const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

double loudnessOf(double meanSquare) { return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : silent; }

// The mean of the block powers whose loudness is above the gate.
double gatedMean(const std::vector<double>& blocks, double gate) {
  double sum = 0;
  std::size_t n = 0;
  for (const double z : blocks)
    if (loudnessOf(z) > gate) sum += z, ++n;
  return n ? sum / static_cast<double>(n) : 0;
}

}  // namespace

KWeighting kWeighting(double rate) {
  KWeighting k;
  {
    const double t = std::tan(std::numbers::pi * shelfHz / rate);
    const double vh = std::pow(10.0, shelfGainDb / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + t / shelfQ + t * t;
    k.shelf = {(vh + vb * t / shelfQ + t * t) / a0, 2 * (t * t - vh) / a0, (vh - vb * t / shelfQ + t * t) / a0,
               2 * (t * t - 1) / a0, (1 - t / shelfQ + t * t) / a0};
  }
  {
    const double t = std::tan(std::numbers::pi * highPassHz / rate);
    const double a0 = 1 + t / highPassQ + t * t;
    // The standard keeps the high-pass numerator at 1, -2, 1: its gain well above the corner is
    // a hair over 1, as in the tabulated filter.
    k.highPass = {1, -2, 1, 2 * (t * t - 1) / a0, (1 - t / highPassQ + t * t) / a0};
  }
  return k;
}

double integratedLoudness(std::span<const std::int16_t> samples, double rate) {
  const KWeighting k = kWeighting(rate);
  Section shelf{k.shelf}, highPass{k.highPass};
  const auto step = static_cast<std::size_t>(std::lround(stepSeconds * rate));
  const std::size_t block = stepsPerBlock * step;
  if (step == 0 || samples.size() < block) return silent;
  // Mean squares of the weighted signal over each 100 ms step; a block is four of them.
  std::vector<double> steps;
  double sum = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double y = highPass.step(shelf.step(samples[i] / 32768.0));
    sum += y * y;
    if ((i + 1) % step == 0) steps.push_back(sum / static_cast<double>(step)), sum = 0;
  }
  std::vector<double> blocks;
  for (std::size_t i = 0; i + stepsPerBlock <= steps.size(); ++i)
    blocks.push_back((steps[i] + steps[i + 1] + steps[i + 2] + steps[i + 3]) / static_cast<double>(stepsPerBlock));
  const double ungated = gatedMean(blocks, absoluteGate);
  if (ungated <= 0) return silent;
  return loudnessOf(gatedMean(blocks, std::max(absoluteGate, loudnessOf(ungated) + relativeGate)));
}

}  // namespace bravik::music
