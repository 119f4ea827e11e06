#pragma once
// The chip's timers as the program driving the card sees them: they advance with the time its
// own port accesses take, not with the sound output, so that presence tests work however far
// the sound lags behind or wherever the chip itself runs.
#include <cstdint>

#include "opl2/timers.h"

namespace bravik::card {

class PortTimers {
 public:
  // The bus time the card's accesses take, in master clocks (72 per sample): a register write
  // with its two waits (12 + 84 clocks), one status read (about 1 us on the ISA bus).
  static constexpr std::uint32_t writeClocks = 96;
  static constexpr std::uint32_t statusReadClocks = 4;

  // A register write through the ports (only the timer registers matter here).
  void write(std::uint8_t reg, std::uint8_t value) {
    timers_.write(reg, value);
    elapse(writeClocks);
  }
  // The status port: bit 7 IRQ, bit 6 timer 1 expired, bit 5 timer 2 expired.
  std::uint8_t status() {
    elapse(statusReadClocks);
    return timers_.status();
  }

 private:
  void elapse(std::uint32_t clocks) {
    clocks_ += clocks;
    while (clocks_ >= 72) {
      clocks_ -= 72;
      timers_.advance();
    }
  }

  opl2::Timers timers_;
  std::uint32_t clocks_ = 0;
};

}  // namespace bravik::card
