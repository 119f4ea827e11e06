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
  // Takes up another chip's saved state (opl2::Chip::saveState) at chip sample `position`,
  // the writes queued so far dropped: for a phone that joins a host's music as it stands.
  // False, and the engine as it was, for a state the chip does not take.
  bool start(std::span<const std::uint8_t> state, std::uint64_t position);
  // Room for a saved state on its way in (the audio thread's program has no allocator of
  // its own to offer the page); valid until the next call.
  std::span<std::uint8_t> stateArea(std::size_t bytes) {
    stateArea_.assign(bytes, 0);
    return stateArea_;
  }
  // A write stamped by a host: taken only when its sample is after the last one taken since
  // start(), since a host sends some writes twice, and not before the start's sample, since
  // the saved state has those already (a frame made before the start may follow it).
  void writeStamped(std::uint64_t sample, std::uint8_t reg, std::uint8_t value) {
    if (sample < firstStamped_) return;
    firstStamped_ = sample + 1;
    write(sample, reg, value);
  }
  // Chip samples per output sample as a fraction off the nominal (kept within +/-1%), so
  // that the chip's position can follow another clock without a skip.
  void setRateCorrection(double fraction);

  // Test hook: the next `samples` chip samples (before resampling) are kept, with the
  // position of the first.
  void record(std::size_t samples);
  std::span<const std::int16_t> recorded() const { return recorded_; }
  std::uint64_t recordedFrom() const { return recordedFrom_; }
  bool recording() const { return recorded_.size() < recordWanted_; }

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
  void pull(std::span<std::int16_t> in);
  opl2::Chip chip_;
  card::WriteQueue queue_;
  card::Resampler resampler_;
  card::Resampler::Source source_;
  std::vector<float> out_;
  std::uint64_t frames_ = 0;
  std::uint64_t lateWrites_ = 0;
  float peak_ = 0;
  std::vector<std::uint8_t> stateArea_;
  // The earliest sample a stamped write may still have: the start's, then one after the last
  // taken.
  std::uint64_t firstStamped_ = 0;
  std::vector<std::int16_t> recorded_;
  std::size_t recordWanted_ = 0;
  std::uint64_t recordedFrom_ = 0;
};

}  // namespace bravik::web
