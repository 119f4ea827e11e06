#pragma once
// Sample-rate conversion of the chip's 49716 Hz output to the rate of a sound card or a WAV
// file: a Kaiser-windowed sinc, band-limited to just below the lower of the two Nyquist
// frequencies, evaluated as a polyphase filter. The step between output samples is kept as an
// exact fraction, so a long stream never drifts against the input.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace bravik::card {

class Resampler {
 public:
  // Fills its span with the next input samples.
  using Source = std::function<void(std::span<std::int16_t>)>;

  Resampler(std::uint32_t inputRate, std::uint32_t outputRate);

  // The next out.size() output samples, pulling as much input from source as they need.
  // Allocates only while a call asks for more than any call before it.
  void process(std::span<float> out, const Source& source);

  std::uint32_t inputRate() const { return inputRate_; }
  // The input rate as heard from here on, for following another machine's clock: a step a
  // little longer or shorter per output sample. Meant for changes of a fraction of a percent
  // (the filter stays as it was built for the first rate); the position goes on unbroken.
  void setInputRate(std::uint32_t rate) { inputRate_ = rate; }
  std::uint32_t outputRate() const { return outputRate_; }
  // Input samples consumed so far (the position of the next output in input time, floored).
  std::uint64_t inputPosition() const { return position_; }

  static constexpr int taps = 64;     // filter length in input samples
  static constexpr int phases = 256;  // sub-sample positions in the table

 private:
  float at(std::size_t index, std::uint64_t phaseFraction) const;

  std::uint32_t inputRate_;
  std::uint32_t outputRate_;
  std::vector<float> table_;    // (phases + 1) rows of taps coefficients
  std::vector<float> history_;  // input from position_ - taps / 2 + 1 on
  std::vector<std::int16_t> fetch_;
  std::uint64_t position_ = 0;   // integer part of the next output's input time
  std::uint64_t remainder_ = 0;  // fractional part, in units of 1 / outputRate
};

// Converts a whole buffer at once (for files).
std::vector<float> resampleAll(std::span<const std::int16_t> input, std::uint32_t inputRate,
                               std::uint32_t outputRate);

}  // namespace bravik::card
