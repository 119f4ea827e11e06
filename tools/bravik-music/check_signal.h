#pragma once
// The little signal processing the checker needs: levels in dB, a high-pass filter and an
// averaged power spectrum. Plain double arithmetic in a fixed order, so every run of the
// checker gives the same figures.
#include <cstdint>
#include <span>
#include <vector>

namespace bravik::tools::check {

// Full scale of the chip's 16-bit samples.
inline constexpr double fullScale = 32768.0;

// The level of an RMS or peak value in sample units, in dB below full scale (at least -120).
double dbfs(double value);
// A ratio of two energies (or powers) in dB (at least -120).
double energyDb(double ratio);

// Fourth-order Butterworth high- and low-pass filters, run forwards from rest.
std::vector<float> highPass(std::span<const std::int16_t> x, double cutoffHz, double rate);
std::vector<float> lowPass(std::span<const std::int16_t> x, double cutoffHz, double rate);

// The mean power of each frequency bin over Hann-windowed frames of 8192 samples, half
// overlapping: bin k stands for k * rate / 8192 Hz. Nothing for less than one frame.
inline constexpr std::size_t spectrumSize = 8192;
std::vector<double> powerSpectrum(std::span<const std::int16_t> x);

}  // namespace bravik::tools::check
