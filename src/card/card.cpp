/*
 * Gives each register write to both the sound queue and the writer's timers.
 */
#include "card/card.h"

namespace bravik::card {

void Card::write(std::uint8_t reg, std::uint8_t value) {
  queue_.push(reg, value);
  writerTimers_.write(reg, value);
}

}  // namespace bravik::card
