#pragma once
// The AdLib card and the PC timer in sample time. The chip's 49716 Hz sample count is the
// only clock: the installed tick handler runs on its exact sample (the tick clock), and
// register writes reach the chip in order, one per sample at most, through the emulated
// card's write queue (so a key-off followed at once by a key-on still restarts the
// envelope). No threads and no wall time: the same calls give the same samples. The sound
// card and the offline renderers both run on it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "card/card.h"
#include "card/tick_clock.h"
#include "opl2/chip.h"

namespace bravik::card {

// Sees every register write as it is made (before the write waits of the queue).
class WriteObserver {
 public:
  virtual ~WriteObserver() = default;
  virtual void registerWritten(std::uint8_t reg, std::uint8_t value) = 0;
};

class SoundClock {
 public:
  static constexpr std::uint32_t sampleRate = TickClock::sampleRate;
  static constexpr std::uint64_t unitsPerSample = TickClock::unitsPerSample;
  static constexpr std::uint64_t unitsPerSecond = TickClock::unitsPerSecond;

  // The timer's channel 0: ticks come pitClockHz / divisor times a second. Divisor 0 counts
  // as 65536; the BIOS rate until the first setDivisor. A new divisor starts a fresh period:
  // from the tick that sets it, or from now outside a tick.
  void setDivisor(std::uint16_t divisor) { ticks_.setDivisor(divisor); }
  // The handler run on every tick (nullptr: none); returns the one that was in place.
  // Nothing runs concurrently here; a threaded owner brings its own lock.
  TickHandler* setHandler(TickHandler* handler) { return ticks_.setHandler(handler); }

  // The card's ports: writes are queued, applied one per sample ahead of the sample they
  // affect.
  void write(std::uint8_t reg, std::uint8_t value);
  std::uint8_t status() { return card_.status(); }

  // Renders out.size() chip samples, running every tick that falls due on its sample.
  void render(std::span<std::int16_t> out);

  std::uint32_t divisor() const { return ticks_.divisor(); }  // 1..65536
  std::uint64_t samplePosition() const { return ticks_.samplePosition(); }
  // The exact time of the running tick inside a tick, else the start of the next sample.
  std::uint64_t timeUnits() const { return ticks_.timeUnits(); }
  std::uint64_t ticks() const { return ticks_.ticks(); }  // ticks that reached a handler
  // Whole samples before the next tick falls due (0: it runs before the next sample).
  std::uint64_t samplesUntilTick() const { return ticks_.samplesUntilTick(); }
  std::size_t pendingWrites() const { return card_.pendingWrites(); }
  const opl2::Chip& chip() const { return card_.chip(); }

  void setObserver(WriteObserver* observer) { observer_ = observer; }

 private:
  Card card_;
  TickClock ticks_;
  WriteObserver* observer_ = nullptr;
};

}  // namespace bravik::card
