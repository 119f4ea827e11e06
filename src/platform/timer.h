#pragma once
// The PC's interval timer, channel 0, and its interrupt (IRQ 0, vector 08h). On this platform
// a tick may come from a real timer or from the sample count of an audio stream.
#include <cstdint>

#include "card/tick_handler.h"

namespace bravik::platform {

// The timer's input clock, and what runs on every timer interrupt once installed: the card's
// own, so that a card that keeps the timer in chip samples runs the game's handler directly.
using card::pitClockHz;
using card::TickHandler;

class Timer {
 public:
  virtual ~Timer() = default;
  // Programs channel 0: ticks then come pitClockHz / divisor times a second (0 counts as
  // 65536). May be called from inside a tick.
  virtual void setDivisor(std::uint16_t divisor) = 0;
  // Sets the interrupt 08h handler (nullptr: the BIOS handler, no ticks reach the game).
  // Returns the handler that was in place.
  virtual TickHandler* setHandler(TickHandler* handler) = 0;
  // Interrupts disabled / enabled: while locked no tick runs. Not called from inside a tick.
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

// std::lock_guard for the timer: interrupts off for one scope.
class InterruptsDisabled {
 public:
  explicit InterruptsDisabled(Timer& timer) : timer_(timer) { timer_.lock(); }
  ~InterruptsDisabled() { timer_.unlock(); }
  InterruptsDisabled(const InterruptsDisabled&) = delete;
  InterruptsDisabled& operator=(const InterruptsDisabled&) = delete;

 private:
  Timer& timer_;
};

}  // namespace bravik::platform
