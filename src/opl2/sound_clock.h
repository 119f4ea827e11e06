#pragma once
// The AdLib card and the PC timer in sample time. The chip's 49716 Hz sample count is the
// only clock: the installed tick handler runs after every 49716 / (1193182 / divisor) samples,
// the fraction carried from tick to tick so that nothing drifts, and register writes reach the
// chip in order, one per sample at most, through the emulated card's write queue (so a
// key-off followed at once by a key-on still restarts the envelope). No threads and no wall
// time: the same calls give the same samples. The sound card and the offline renderers both
// run on it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "opl2/card.h"
#include "opl2/chip.h"

namespace bravik::opl2 {

// The input clock of the PC's interval timer (8253/8254), in Hz.
inline constexpr std::uint32_t pitClockHz = 1193182;

// What runs on every tick of the timer.
class TickHandler {
 public:
  virtual ~TickHandler() = default;
  virtual void tick() = 0;
};

// Sees every register write as it is made (before the write waits of the queue).
class WriteObserver {
 public:
  virtual ~WriteObserver() = default;
  virtual void registerWritten(std::uint8_t reg, std::uint8_t value) = 0;
};

class SoundClock {
 public:
  static constexpr std::uint32_t sampleRate = Chip::sampleRate;
  // Time is counted in units of 1 / (sampleRate * pitClockHz) s: one sample is pitClockHz
  // units and one timer count sampleRate units, so every tick falls on a whole unit.
  static constexpr std::uint64_t unitsPerSample = pitClockHz;
  static constexpr std::uint64_t unitsPerSecond = std::uint64_t{sampleRate} * pitClockHz;

  // The timer's channel 0: ticks come pitClockHz / divisor times a second. Divisor 0 counts
  // as 65536; the BIOS rate until the first setDivisor. A new divisor starts a fresh period:
  // from the tick that sets it, or from now outside a tick.
  void setDivisor(std::uint16_t divisor);
  // The handler run on every tick (nullptr: none); returns the one that was in place.
  // Nothing runs concurrently here; a threaded owner brings its own lock.
  TickHandler* setHandler(TickHandler* handler);

  // The card's ports: writes are queued, applied one per sample ahead of the sample they
  // affect.
  void write(std::uint8_t reg, std::uint8_t value);
  std::uint8_t status() { return card_.status(); }

  // Renders out.size() chip samples, running every tick that falls due on its sample.
  void render(std::span<std::int16_t> out);

  std::uint32_t divisor() const { return divisor_; }  // 1..65536
  std::uint64_t samplePosition() const { return now_ / unitsPerSample; }
  // The exact time of the running tick inside a tick, else the start of the next sample.
  std::uint64_t timeUnits() const { return inTick_ ? tickTime_ : now_; }
  std::uint64_t ticks() const { return ticks_; }  // ticks that reached a handler
  // Whole samples before the next tick falls due (0: it runs before the next sample).
  std::uint64_t samplesUntilTick() const {
    return nextTick_ <= now_ ? 0 : (nextTick_ - now_ + unitsPerSample - 1) / unitsPerSample;
  }
  std::size_t pendingWrites() const { return card_.pendingWrites(); }
  const Chip& chip() const { return card_.chip(); }

  void setObserver(WriteObserver* observer) { observer_ = observer; }

 private:
  void runTick();
  std::uint64_t period() const { return std::uint64_t{divisor_} * sampleRate; }

  Card card_;
  TickHandler* handler_ = nullptr;
  WriteObserver* observer_ = nullptr;
  std::uint32_t divisor_ = 65536;
  std::uint64_t now_ = 0;       // start of the next sample to render
  std::uint64_t nextTick_ = 65536ull * sampleRate;
  std::uint64_t tickTime_ = 0;  // exact time of the tick being run
  bool inTick_ = false;
  std::uint64_t ticks_ = 0;
};

}  // namespace bravik::opl2
