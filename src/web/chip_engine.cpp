/*
 * Runs the chip at its own rate and delivers samples at the output rate. render asks the
 * resampler, which fetches chip samples through source_ and so through pull; there the queue
 * drives the chip, and a copy is kept while a recording is unfinished.
 */
#include "web/chip_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bravik::web {

ChipEngine::ChipEngine(std::uint32_t outputRate)
    : resampler_(opl2::Chip::sampleRate, outputRate), source_([this](std::span<std::int16_t> in) { pull(in); }) {}

void ChipEngine::pull(std::span<std::int16_t> in) {
  // Read before rendering, which moves the position past this block.
  const std::uint64_t first = queue_.position();
  queue_.render(chip_, in);
  if (!recording()) return;
  if (recorded_.empty()) recordedFrom_ = first;
  const std::size_t take = std::min(in.size(), recordWanted_ - recorded_.size());
  recorded_.insert(recorded_.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(take));
}

bool ChipEngine::start(std::span<const std::uint8_t> state, std::uint64_t position) {
  // Restoring comes first, so a refused state returns before the queue and the resampler are
  // touched.
  if (!chip_.restoreState(state)) return false;
  queue_.startAt(position);
  // The samples pulled ahead for the old stream's filter belong to no one now.
  resampler_ = card::Resampler(opl2::Chip::sampleRate, resampler_.outputRate());
  firstStamped_ = position;
  return true;
}

void ChipEngine::setRateCorrection(double fraction) {
  const double bounded = std::clamp(fraction, -0.01, 0.01);
  // The rate is rounded to whole Hz: 0.01 gives 50213, and a fraction below about 0.00001 changes
  // nothing.
  resampler_.setInputRate(static_cast<std::uint32_t>(std::lround(opl2::Chip::sampleRate * (1.0 + bounded))));
}

void ChipEngine::record(std::size_t samples) {
  recorded_.clear();
  recorded_.reserve(samples);
  recordWanted_ = samples;
}

std::span<const float> ChipEngine::render(std::size_t frames) {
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
