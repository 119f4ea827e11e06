#pragma once
// The FOSSIL serial driver, interrupt 14h. The game never enables the serial mirror; the real
// machine reports no driver.
#include <cstdint>

namespace bravik::platform {

class Serial {
 public:
  virtual ~Serial() = default;
  // Function 03h: AH line status, AL modem status.
  virtual std::uint16_t status(std::uint16_t portIndex) = 0;
  // Function 04h: a FOSSIL driver answers 1954h.
  virtual std::uint16_t initialise(std::uint16_t portIndex) = 0;
  // Function 01h: sends one character; returns the status (not examined by the game).
  virtual std::uint16_t transmit(std::uint8_t character, std::uint16_t portIndex) = 0;
};

}  // namespace bravik::platform
