#pragma once
// The YM3812's two timers and its status register. Timer 1 counts every 4 samples (80 us),
// timer 2 every 16 (320 us); both dividers run freely from the sample clock.
#include <array>
#include <cstdint>

namespace bravik::opl2 {

class Timers {
 public:
  // Registers 02h (timer 1 preset), 03h (timer 2 preset) and 04h (control); others ignored.
  void write(std::uint8_t reg, std::uint8_t value);

  // One sample of time. Returns true when timer 1 overflowed in it (the CSM key pulse).
  bool advance();
  // Many samples at once, for stretches in which no one needs to know when timer 1
  // overflowed (CSM off): the counters, flags and dividers end as after that many advance().
  void advanceBy(std::uint64_t samples);

  //   bit  7    6    5    4..0
  //      +----+----+----+-------+
  //      |IRQ |FT1 |FT2 | 00110 |   the low bits read 06h on a YM3812
  //      +----+----+----+-------+
  std::uint8_t status() const;

  // All the timers hold (presets, counters, run/mask/flag bits, the divider), for a saved
  // chip; restore() takes only what saved() can give and returns false for anything else.
  std::array<std::uint8_t, 7> saved() const;
  bool restore(const std::array<std::uint8_t, 7>& bytes);

 private:
  struct Timer {
    std::uint8_t preset = 0;
    std::uint8_t counter = 0;
    bool running = false;
    bool masked = false;
    bool flag = false;
    // One tick of the counter; true on overflow.
    bool tick();
    void tick(std::uint64_t ticks);
  };

  void control(std::uint8_t value);

  Timer timer1_;
  Timer timer2_;
  std::uint32_t divider_ = 0;  // samples since reset, modulo 16
};

}  // namespace bravik::opl2
