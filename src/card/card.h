#pragma once
// The emulated AdLib card: the chip behind its two ports. Writes queue up and reach the chip one
// sample apart while render() produces the sound; status reads see the timers in the writer's
// own time, so that presence tests work however far the sound output lags behind.
//
// Not thread-safe by itself: whoever calls write()/status() from one thread and render() from
// another holds one lock around both (the sound device's interrupt lock).
#include <cstdint>
#include <span>

#include "card/port_timers.h"
#include "card/write_queue.h"
#include "opl2/chip.h"

namespace bravik::card {

class Card {
 public:
  // One register write through the ports, with the waits the card needs after the address
  // and the data.
  void write(std::uint8_t reg, std::uint8_t value);
  // The status port: bit 7 IRQ, bit 6 timer 1 expired, bit 5 timer 2 expired.
  std::uint8_t status() { return writerTimers_.status(); }

  // The next out.size() samples at 49716 Hz, with the queued writes applied on the way.
  void render(std::span<std::int16_t> out) { queue_.render(chip_, out); }

  const opl2::Chip& chip() const { return chip_; }
  std::uint64_t position() const { return queue_.position(); }
  std::size_t pendingWrites() const { return queue_.pending(); }

 private:
  opl2::Chip chip_;
  WriteQueue queue_;
  PortTimers writerTimers_;
};

}  // namespace bravik::card
