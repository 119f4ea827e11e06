/*
 * Passes register writes to the card and renders sound in the runs of samples the tick clock hands
 * out.
 */
#include "card/sound_clock.h"

namespace bravik::card {

void SoundClock::write(std::uint8_t reg, std::uint8_t value) {
  if (observer_ != nullptr) observer_->registerWritten(reg, value);
  card_.write(reg, value);
}

void SoundClock::render(std::span<std::int16_t> out) {
  std::size_t done = 0;
  // done places each run directly after the previous one.
  ticks_.advance(out.size(), [&](std::uint64_t n) {
    card_.render(out.subspan(done, static_cast<std::size_t>(n)));
    done += static_cast<std::size_t>(n);
  });
}

}  // namespace bravik::card
