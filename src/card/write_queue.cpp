/*
 * Keeps register writes in a ring buffer and hands them to the chip between rendered samples.
 * Writes leave strictly in push order, so one queued behind a later due time waits for it.
 * position_ is the clock that due times are compared with.
 */
#include "card/write_queue.h"

#include <algorithm>

namespace bravik::card {

WriteQueue::WriteQueue() : ring_(1024) {}

void WriteQueue::pushAt(std::uint64_t sample, std::uint8_t reg, std::uint8_t value) {
  if (size_ == ring_.size()) grow();
  ring_[(head_ + size_) % ring_.size()] = Entry{sample, reg, value};
  ++size_;
}

void WriteQueue::pop() {
  head_ = (head_ + 1) % ring_.size();
  --size_;
}

// Unrolls the ring from its oldest entry to index 0, since wrapped entries would be misplaced
// under the doubled modulus.
void WriteQueue::grow() {
  std::vector<Entry> bigger(ring_.size() * 2);
  for (std::size_t i = 0; i < size_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
  ring_ = std::move(bigger);
  head_ = 0;
}

void WriteQueue::render(opl2::Chip& chip, std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (size_ != 0 && front().due <= position_) {
      // One write, then one sample before the next may follow.
      chip.writeRegister(front().reg, front().value);
      pop();
      out[done++] = chip.generateOne();
      ++position_;
      continue;
    }
    std::size_t run = out.size() - done;
    // Stops just short of the next write: at position 10 with the front due at 15, run is at most
    // 5.
    if (size_ != 0) run = static_cast<std::size_t>(std::min<std::uint64_t>(run, front().due - position_));
    chip.generate(out.subspan(done, run));
    done += run;
    position_ += run;
  }
}

}  // namespace bravik::card
