#pragma once
// The emulated card behind the game's Opl2 interface: writes queue up and reach the chip one
// sample apart while render() produces the sound; status reads see the timers in the writer's
// own time, so that presence tests work however far the sound output lags behind.
//
// Not thread-safe by itself: whoever calls write()/status() from one thread and render() from
// another holds one lock around both (the sound device's interrupt lock).
#include <cstdint>
#include <span>

#include "platform/opl2.h"
#include "platform/opl2_chip.h"
#include "platform/opl2_timers.h"
#include "platform/opl2_write_queue.h"

namespace bravik::platform {

class Opl2Emulator final : public Opl2 {
 public:
  // The bus time the card's accesses take, in master clocks (72 per sample): a register write
  // with its two waits (12 + 84 clocks), one status read (about 1 us on the ISA bus).
  static constexpr std::uint32_t writeClocks = 96;
  static constexpr std::uint32_t statusReadClocks = 4;

  void write(std::uint8_t reg, std::uint8_t value) override;
  std::uint8_t status() override;

  // The next out.size() samples at 49716 Hz, with the queued writes applied on the way.
  void render(std::span<std::int16_t> out) { queue_.render(chip_, out); }

  const Opl2Chip& chip() const { return chip_; }
  std::uint64_t position() const { return queue_.position(); }
  std::size_t pendingWrites() const { return queue_.pending(); }

 private:
  void elapse(std::uint32_t clocks);

  Opl2Chip chip_;
  Opl2WriteQueue queue_;
  // The timers as the program driving the card sees them: they advance with the time its own
  // port accesses take, not with the sound output.
  Opl2Timers writerTimers_;
  std::uint32_t writerClocks_ = 0;
};

}  // namespace bravik::platform
