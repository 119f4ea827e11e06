#pragma once
// Loudness as ITU-R BS.1770-4 measures it, for one channel of 16-bit samples at any rate: the
// K-weighting filter (a high shelf for the head, then a high-pass) made for that rate, mean
// squares over 400 ms blocks that overlap by 75%, and the two gates (-70 LUFS absolute, 10 LU
// under the ungated level). Songs are compared by it, since it is close to how loud a
// listener finds them.
#include <cstdint>
#include <span>

namespace bravik::music {

// A second-order section, a0 normalised to 1.
struct BiquadCoefficients {
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// The two stages of the K-weighting filter at a sample rate, derived from their analogue
// prototypes (at 48 kHz they are the coefficients the standard tabulates).
struct KWeighting {
  BiquadCoefficients shelf, highPass;
};
KWeighting kWeighting(double rate);

// The integrated (gated) loudness of the samples in LUFS, full scale 32768; -120 for silence
// or for less than one block.
double integratedLoudness(std::span<const std::int16_t> samples, double rate);

}  // namespace bravik::music
