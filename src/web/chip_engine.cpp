/*
 * Renders the queued register writes through the chip and resamples the result into a reused
 * buffer of floats.
 */
#include "web/chip_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bravik::web {

ChipEngine::ChipEngine(std::uint32_t outputRate)
    : resampler_(opl2::Chip::sampleRate, outputRate),
      source_([this](std::span<std::int16_t> in) { queue_.render(chip_, in); }) {}

std::span<const float> ChipEngine::render(std::size_t frames) {
  // The buffer only grows, so shorter requests reuse it without allocating.
  if (out_.size() < frames) out_.resize(frames);
  const std::span<float> out(out_.data(), frames);
  resampler_.process(out, source_);
  for (float& sample : out) {
    // The same level as the desktop's 16-bit output, clipped where it clips.
    sample = std::clamp(sample, -32768.0f, 32767.0f) / 32768.0f;
    peak_ = std::max(peak_, std::fabs(sample));
  }
  frames_ += frames;
  return out;
}

float ChipEngine::takePeak() { return std::exchange(peak_, 0.0f); }

}  // namespace bravik::web
