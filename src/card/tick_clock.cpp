/*
 * Keeps the time of the next tick and runs the installed handler on it.
 */
#include "card/tick_clock.h"

namespace bravik::card {

void TickClock::setDivisor(std::uint16_t divisor) {
  divisor_ = divisor == 0 ? 65536u : divisor;
  nextTick_ = timeUnits() + period();
}

TickHandler* TickClock::setHandler(TickHandler* handler) {
  TickHandler* previous = handler_;
  handler_ = handler;
  return previous;
}

void TickClock::runTick() {
  tickTime_ = nextTick_;
  // Set before the handler runs, so that a setDivisor call inside tick() has the last word.
  nextTick_ = tickTime_ + period();
  if (handler_ == nullptr) return;  // the BIOS handler: the game sees nothing
  inTick_ = true;
  ++ticks_;
  handler_->tick();
  inTick_ = false;
}

}  // namespace bravik::card
