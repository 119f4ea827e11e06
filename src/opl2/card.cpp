/*
 * Queues each write for the sound output and also gives it to the writer's timers, which run on
 * access time.
 */
#include "opl2/card.h"

namespace bravik::opl2 {

void Card::write(std::uint8_t reg, std::uint8_t value) {
  queue_.push(reg, value);
  writerTimers_.write(reg, value);
  elapse(writeClocks);
}

std::uint8_t Card::status() {
  elapse(statusReadClocks);
  return writerTimers_.status();
}

void Card::elapse(std::uint32_t clocks) {
  writerClocks_ += clocks;
  // Leftover clocks count towards the next access: a total of 100 gives one tick and leaves 28.
  while (writerClocks_ >= 72) {
    writerClocks_ -= 72;
    writerTimers_.advance();
  }
}

}  // namespace bravik::opl2
