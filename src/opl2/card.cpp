#include "platform/opl2_emulator.h"

namespace bravik::platform {

void Opl2Emulator::write(std::uint8_t reg, std::uint8_t value) {
  queue_.push(reg, value);
  writerTimers_.write(reg, value);
  elapse(writeClocks);
}

std::uint8_t Opl2Emulator::status() {
  elapse(statusReadClocks);
  return writerTimers_.status();
}

void Opl2Emulator::elapse(std::uint32_t clocks) {
  writerClocks_ += clocks;
  while (writerClocks_ >= 72) {
    writerClocks_ -= 72;
    writerTimers_.advance();
  }
}

}  // namespace bravik::platform
