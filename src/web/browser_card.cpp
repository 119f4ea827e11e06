/*
 * Queues register writes stamped with the tick clock's current sample until takeWrites hands them
 * over, while advanceTo moves that clock on.
 */
#include "web/browser_card.h"

#include <utility>

namespace bravik::web {

platform::TickHandler* BrowserCard::setHandler(platform::TickHandler* handler) {
  platform::TickHandler* previous = handler_;
  handler_ = handler;
  ticks_.setHandler(audible_ ? handler : nullptr);
  return previous;
}

void BrowserCard::write(std::uint8_t reg, std::uint8_t value) {
  if (!audible_) return;
  ports_.write(reg, value);
  writes_.push_back(TimedWrite{ticks_.samplePosition(), reg, value});
}

void BrowserCard::advanceTo(std::uint64_t sample) {
  // Leaving when the target is not ahead also keeps the unsigned subtraction below from wrapping.
  if (lockDepth_ > 0 || sample <= horizon()) return;
  ticks_.advance(sample - horizon());
}

std::vector<TimedWrite> BrowserCard::takeWrites() { return std::exchange(writes_, {}); }

}  // namespace bravik::web
