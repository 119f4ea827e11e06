#include "opl2/card.h"

namespace bravik::opl2 {

void Card::write(std::uint8_t reg, std::uint8_t value) {
  queue_.push(reg, value);
  writerTimers_.write(reg, value);
}

}  // namespace bravik::opl2
