#pragma once
// Register writes on their way to the chip, spaced as the card's write waits space them: in
// order, one per sample at most. A key-off followed at once by a key-on thus gives the
// envelope one sample with the key off, and the note restarts as it did on the card; applied
// together, the key-off would never be seen.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opl2/chip.h"

namespace bravik::card {

class WriteQueue {
 public:
  WriteQueue();

  // A write for the next free sample boundary.
  void push(std::uint8_t reg, std::uint8_t value) { pushAt(0, reg, value); }
  // A write for sample boundary `sample` (counted by render() from 0) or, if that one is
  // taken or past, the first free boundary after it.
  void pushAt(std::uint64_t sample, std::uint8_t reg, std::uint8_t value);

  // Renders out.size() samples, applying the due writes one per sample boundary.
  void render(opl2::Chip& chip, std::span<std::int16_t> out);

  // Samples rendered through this queue so far.
  std::uint64_t position() const { return position_; }
  std::size_t pending() const { return size_; }
  void clear() { head_ = size_ = 0; }
  // Empty, with the next sample to render counted as `position`: for a chip that takes up
  // another's saved state there.
  void startAt(std::uint64_t position) {
    clear();
    position_ = position;
  }

 private:
  struct Entry {
    std::uint64_t due;
    std::uint8_t reg;
    std::uint8_t value;
  };

  const Entry& front() const { return ring_[head_]; }
  void pop();
  void grow();

  // A ring buffer so that pushing from an audio callback does not allocate once warmed up.
  std::vector<Entry> ring_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace bravik::card
