#pragma once
// The PC's interval timer (8253/8254) as the card's clocks and the game share it: its input
// clock, and what runs on each of its ticks (the interrupt 08h handler, once installed). The
// game's timer interface (platform/timer.h) names these same two.
#include <cstdint>

namespace bravik::card {

// The timer's input clock, in Hz: channel 0 ticks pitClockHz / divisor times a second.
inline constexpr std::uint32_t pitClockHz = 1193182;

// What runs on every tick of the timer.
class TickHandler {
 public:
  virtual ~TickHandler() = default;
  virtual void tick() = 0;
};

}  // namespace bravik::card
