#pragma once
// The OPL2 FM synthesiser (YM3812) of an AdLib card: register number to port 388h, data to
// port 389h, status read from 388h.
#include <cstdint>

namespace bravik::platform {

class Opl2 {
 public:
  virtual ~Opl2() = default;
  // One register write, with the waits the card needs after the address and the data.
  // Writes reach the chip in order, at least one chip sample apart.
  virtual void write(std::uint8_t reg, std::uint8_t value) = 0;
  // The status register: bit 7 IRQ, bit 6 timer 1 expired, bit 5 timer 2 expired.
  // An absent card reads FFh.
  virtual std::uint8_t status() = 0;
};

}  // namespace bravik::platform
