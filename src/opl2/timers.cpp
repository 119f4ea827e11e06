#include "opl2/timers.h"

namespace bravik::opl2 {

bool Timers::Timer::tick() {
  if (!running) return false;
  if (counter != 0xFF) {
    ++counter;
    return false;
  }
  counter = preset;
  if (!masked) flag = true;
  return true;
}

// From counter c the next overflow comes after 256 - c ticks, then every 256 - preset.
void Timers::Timer::tick(std::uint64_t ticks) {
  if (!running || ticks == 0) return;
  const std::uint64_t first = 256u - counter;
  if (ticks < first) {
    counter = static_cast<std::uint8_t>(counter + ticks);
    return;
  }
  if (!masked) flag = true;
  counter = static_cast<std::uint8_t>(preset + (ticks - first) % (256u - preset));
}

void Timers::write(std::uint8_t reg, std::uint8_t value) {
  switch (reg) {
    case 0x02: timer1_.preset = value; break;
    case 0x03: timer2_.preset = value; break;
    case 0x04: control(value); break;
    default: break;
  }
}

// Register 04h:
//   bit  7    6     5     4..2   1    0
//      +----+-----+-----+------+----+----+
//      |RST |MASK1|MASK2|  -   |ST2 |ST1 |
//      +----+-----+-----+------+----+----+
// RST clears the flags and ignores the rest of the byte. A mask bit written 1 also clears
// that timer's flag. ST 0 -> 1 loads the counter from the preset.
void Timers::control(std::uint8_t value) {
  if ((value & 0x80) != 0) {
    timer1_.flag = false;
    timer2_.flag = false;
    return;
  }
  const auto apply = [](Timer& t, bool mask, bool start) {
    t.masked = mask;
    if (mask) t.flag = false;
    if (start && !t.running) t.counter = t.preset;
    t.running = start;
  };
  apply(timer1_, (value & 0x40) != 0, (value & 0x01) != 0);
  apply(timer2_, (value & 0x20) != 0, (value & 0x02) != 0);
}

bool Timers::advance() {
  divider_ = (divider_ + 1) & 15;
  bool overflow1 = false;
  if ((divider_ & 3) == 0) overflow1 = timer1_.tick();
  if (divider_ == 0) timer2_.tick();
  return overflow1;
}

void Timers::advanceBy(std::uint64_t samples) {
  // Timer 1 ticks whenever the divider reaches a multiple of 4, timer 2 at 0 (of 16).
  const std::uint64_t end = divider_ + samples;
  timer1_.tick(end / 4 - divider_ / 4);
  timer2_.tick(end / 16 - divider_ / 16);
  divider_ = static_cast<std::uint32_t>(end & 15);
}

std::uint8_t Timers::status() const {
  std::uint8_t s = 0x06;
  if (timer1_.flag) s |= 0x40;
  if (timer2_.flag) s |= 0x20;
  if (timer1_.flag || timer2_.flag) s |= 0x80;
  return s;
}

std::array<std::uint8_t, 7> Timers::saved() const {
  const auto bits = [](const Timer& t) {
    return static_cast<std::uint8_t>((t.running ? 1 : 0) | (t.masked ? 2 : 0) | (t.flag ? 4 : 0));
  };
  return {timer1_.preset,
          timer1_.counter,
          bits(timer1_),
          timer2_.preset,
          timer2_.counter,
          bits(timer2_),
          static_cast<std::uint8_t>(divider_)};
}

bool Timers::restore(const std::array<std::uint8_t, 7>& bytes) {
  if (bytes[2] > 7 || bytes[5] > 7 || bytes[6] > 15) return false;
  const auto load = [](Timer& t, std::uint8_t preset, std::uint8_t counter, std::uint8_t bits) {
    t.preset = preset;
    t.counter = counter;
    t.running = (bits & 1) != 0;
    t.masked = (bits & 2) != 0;
    t.flag = (bits & 4) != 0;
  };
  load(timer1_, bytes[0], bytes[1], bytes[2]);
  load(timer2_, bytes[3], bytes[4], bytes[5]);
  divider_ = bytes[6];
  return true;
}

}  // namespace bravik::opl2
