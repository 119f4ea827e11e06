/*
 * Turns 16-bit samples into figures the checks can compare: decibel levels, high- or low-passed
 * copies and an averaged power spectrum. Filtering sends each sample through two second-order
 * sections in series, starting from silence. The spectrum moves a windowed frame along the samples
 * by half its length and transforms each in turn. Nothing is kept between calls.
 */
#include "check_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bravik::tools::check {
namespace {

// section() fills the five coefficients in this order, already divided by a0. The last two inputs
// and outputs are the filter's memory, so one object serves one signal, fed in order.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first; storing x or y earlier would lose the one that still has to
    // move down.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The bilinear transform of a second-order high- or low-pass section of quality q.
Biquad section(double cutoffHz, double rate, double q, bool high) {
  const double w = 2 * std::numbers::pi * cutoffHz / rate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  const double a0 = 1 + alpha;
  const double b0 = (high ? 1 + c : 1 - c) / 2 / a0;
  // For a high pass the b terms sum to zero, which removes a constant offset; for a low pass the
  // gain at 0 Hz comes to 1.
  return {b0, high ? -2 * b0 : 2 * b0, b0, -2 * c / a0, (1 - alpha) / a0};
}

// The two sections of a fourth-order Butterworth response.
std::vector<float> butterworth(std::span<const std::int16_t> x, double cutoffHz, double rate, bool high) {
  // The two qualities multiply to about 0.707, so the pair is 3 dB down at the cutoff.
  Biquad first = section(cutoffHz, rate, 0.54119610, high);
  Biquad second = section(cutoffHz, rate, 1.30656296, high);
  std::vector<float> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = static_cast<float>(second.step(first.step(x[i])));
  return y;
}

// An in-place radix-2 transform of re + i im, with the twiddle factors of its size.
class Fft {
 public:
  // n has to be a power of two, as run() halves and doubles its way through it.
  explicit Fft(std::size_t n) : n_(n), cos_(n / 2), sin_(n / 2) {
    for (std::size_t k = 0; k < n / 2; ++k) {
      const double angle = -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
      cos_[k] = std::cos(angle);
      sin_[k] = std::sin(angle);
    }
  }
  void run(std::vector<double>& re, std::vector<double>& im) const {
    // j runs through the bit-reversed indexes: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping
    // only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n_; ++i) {
      std::size_t bit = n_ >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) {
        std::swap(re[i], re[j]);
        std::swap(im[i], im[j]);
      }
    }
    for (std::size_t length = 2; length <= n_; length <<= 1) {
      // The table is made for the full size, so shorter stages skip through it: length 4 of 16
      // takes every fourth entry.
      const std::size_t half = length / 2, stride = n_ / length;
      for (std::size_t i = 0; i < n_; i += length)
        for (std::size_t k = 0; k < half; ++k) {
          const double wr = cos_[k * stride], wi = sin_[k * stride];
          const std::size_t a = i + k, b = a + half;
          const double vr = re[b] * wr - im[b] * wi, vi = re[b] * wi + im[b] * wr;
          re[b] = re[a] - vr;
          im[b] = im[a] - vi;
          re[a] += vr;
          im[a] += vi;
        }
    }
  }

 private:
  std::size_t n_;
  std::vector<double> cos_, sin_;
};

}  // namespace

// For amplitudes: half of full scale gives about -6 dB. Silence gets the floor of -120, as it has
// no logarithm.
double dbfs(double value) { return value <= 0 ? -120.0 : std::max(-120.0, 20 * std::log10(value / fullScale)); }

// For ratios of energy, hence 10 and not 20: a half gives about -3 dB.
double energyDb(double ratio) { return ratio <= 0 ? -120.0 : std::max(-120.0, 10 * std::log10(ratio)); }

std::vector<float> highPass(std::span<const std::int16_t> x, double cutoffHz, double rate) {
  return butterworth(x, cutoffHz, rate, true);
}

std::vector<float> lowPass(std::span<const std::int16_t> x, double cutoffHz, double rate) {
  return butterworth(x, cutoffHz, rate, false);
}

std::vector<double> powerSpectrum(std::span<const std::int16_t> x) {
  const std::size_t n = spectrumSize;
  std::vector<double> power(n / 2 + 1, 0.0);
  std::vector<double> window(n);
  for (std::size_t i = 0; i < n; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
  const Fft fft(n);
  std::vector<double> re(n), im(n);
  std::size_t frames = 0;
  // Samples that do not fill a last frame are left out, and input shorter than one frame yields
  // all zeros.
  for (std::size_t start = 0; start + n <= x.size(); start += n / 2, ++frames) {
    for (std::size_t i = 0; i < n; ++i) re[i] = x[start + i] * window[i];
    // run() leaves its result in im, so it is cleared for each frame.
    std::fill(im.begin(), im.end(), 0.0);
    fft.run(re, im);
    for (std::size_t k = 0; k <= n / 2; ++k) power[k] += re[k] * re[k] + im[k] * im[k];
  }
  if (frames != 0)
    for (double& v : power) v /= static_cast<double>(frames);
  return power;
}

}  // namespace bravik::tools::check
