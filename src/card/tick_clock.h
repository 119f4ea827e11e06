#pragma once
// The PC's interval timer counted in chip samples: the installed handler runs after every
// 49716 / (1193182 / divisor) samples, the fraction carried from tick to tick so that nothing
// drifts. No threads and no wall time. Whoever renders the chip (the sound clock) advances it
// with the samples it renders; a front end whose chip runs elsewhere (the browser's audio
// thread) advances it alone and stamps each register write with its sample.
#include <algorithm>
#include <cstdint>

#include "card/tick_handler.h"
#include "opl2/tables.h"

namespace bravik::card {

class TickClock {
 public:
  static constexpr std::uint32_t sampleRate = opl2::sampleRate;
  // Time is counted in units of 1 / (sampleRate * pitClockHz) s: one sample is pitClockHz
  // units and one timer count sampleRate units, so every tick falls on a whole unit.
  static constexpr std::uint64_t unitsPerSample = pitClockHz;
  static constexpr std::uint64_t unitsPerSecond = std::uint64_t{sampleRate} * pitClockHz;

  // Ticks come pitClockHz / divisor times a second. Divisor 0 counts as 65536; the BIOS rate
  // until the first setDivisor. A new divisor starts a fresh period: from the tick that sets
  // it, or from now outside a tick.
  void setDivisor(std::uint16_t divisor);
  // The handler run on every tick (nullptr: none); returns the one that was in place.
  TickHandler* setHandler(TickHandler* handler);

  // Lets `samples` samples pass, running every tick on its sample: before the sample it falls
  // due in, `stretch(n)` being called for each run of n samples between ticks.
  template <class Stretch>
  void advance(std::uint64_t samples, Stretch&& stretch) {
    while (samples > 0) {
      while (nextTick_ <= now_) runTick();
      const std::uint64_t n = std::min(samples, samplesUntilTick());
      stretch(n);
      now_ += n * unitsPerSample;
      samples -= n;
    }
  }
  void advance(std::uint64_t samples) {
    advance(samples, [](std::uint64_t) {});
  }

  std::uint32_t divisor() const { return divisor_; }  // 1..65536
  // The sample about to be rendered: a write made now, also inside a tick, reaches it first.
  std::uint64_t samplePosition() const { return now_ / unitsPerSample; }
  // The exact time of the running tick inside a tick, else the start of the next sample.
  std::uint64_t timeUnits() const { return inTick_ ? tickTime_ : now_; }
  std::uint64_t ticks() const { return ticks_; }  // ticks that reached a handler
  // Whole samples before the next tick falls due (0: it runs before the next sample).
  std::uint64_t samplesUntilTick() const {
    return nextTick_ <= now_ ? 0 : (nextTick_ - now_ + unitsPerSample - 1) / unitsPerSample;
  }

 private:
  void runTick();
  std::uint64_t period() const { return std::uint64_t{divisor_} * sampleRate; }

  TickHandler* handler_ = nullptr;
  std::uint32_t divisor_ = 65536;
  std::uint64_t now_ = 0;  // start of the next sample
  std::uint64_t nextTick_ = 65536ull * sampleRate;
  std::uint64_t tickTime_ = 0;  // exact time of the tick being run
  bool inTick_ = false;
  std::uint64_t ticks_ = 0;
};

}  // namespace bravik::card
