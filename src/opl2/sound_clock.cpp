/*
 * Lets tick handler calls and chip rendering take turns on one integer time line: render() runs
 * the ticks that are due, then renders samples up to the next tick.
 */
#include "opl2/sound_clock.h"

#include <algorithm>

namespace bravik::opl2 {

void SoundClock::setDivisor(std::uint16_t divisor) {
  divisor_ = divisor == 0 ? 65536u : divisor;
  nextTick_ = timeUnits() + period();
}

TickHandler* SoundClock::setHandler(TickHandler* handler) {
  TickHandler* previous = handler_;
  handler_ = handler;
  return previous;
}

void SoundClock::write(std::uint8_t reg, std::uint8_t value) {
  if (observer_ != nullptr) observer_->registerWritten(reg, value);
  card_.write(reg, value);
}

void SoundClock::runTick() {
  tickTime_ = nextTick_;
  // Set before the handler runs, so a setDivisor() inside tick() can replace it.
  nextTick_ = tickTime_ + period();
  if (handler_ == nullptr) return;  // the BIOS handler: the game sees nothing
  inTick_ = true;
  ++ticks_;
  handler_->tick();
  inTick_ = false;
}

void SoundClock::render(std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    while (nextTick_ <= now_) runTick();
    // Rounds up: at divisor 65536 the first tick is due after 2730.67 samples, so 2731 are
    // rendered first.
    const std::uint64_t untilTick = (nextTick_ - now_ + unitsPerSample - 1) / unitsPerSample;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size() - done, untilTick));
    card_.render(out.subspan(done, n));
    done += n;
    now_ += n * unitsPerSample;
  }
}

}  // namespace bravik::opl2
