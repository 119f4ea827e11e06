#pragma once
// The chip as the page's audio thread runs it: register writes arrive stamped with their chip
// sample and are applied there, one per sample as on the card, and the chip's 49716 Hz output
// is resampled to the audio device's rate. Uses only the chip and the card's write queue and
// resampler, so that the audio thread's own small WebAssembly program holds nothing else.
#include <cstdint>
#include <span>
#include <vector>

#include "card/resampler.h"
#include "card/write_queue.h"
#include "opl2/chip.h"

namespace bravik::web {

class ChipEngine {
 public:
  explicit ChipEngine(std::uint32_t outputRate);
  ChipEngine(const ChipEngine&) = delete;
  ChipEngine& operator=(const ChipEngine&) = delete;

  // A write for chip sample `sample`, or the first free one after it (writes come in order).
  void write(std::uint64_t sample, std::uint8_t reg, std::uint8_t value) {
    if (sample < queue_.position()) ++lateWrites_;
    queue_.pushAt(sample, reg, value);
  }
  // The next `frames` samples at the output rate, scaled to [-1, 1]. The span stays valid
  // until the next call.
  std::span<const float> render(std::size_t frames);

  // Chip samples rendered so far: where the next write is due at the earliest.
  std::uint64_t position() const { return queue_.position(); }
  std::uint64_t framesRendered() const { return frames_; }
  // Writes that came after their sample had been rendered: the game's side fell behind the
  // look-ahead (a page too busy), and the music was late by that much.
  std::uint64_t lateWrites() const { return lateWrites_; }
  // The largest magnitude rendered since the last call (0 to 1), for the page's level check.
  float takePeak();

 private:
  opl2::Chip chip_;
  card::WriteQueue queue_;
  card::Resampler resampler_;
  card::Resampler::Source source_;
  std::vector<float> out_;
  std::uint64_t frames_ = 0;
  std::uint64_t lateWrites_ = 0;
  float peak_ = 0;
};

}  // namespace bravik::web
