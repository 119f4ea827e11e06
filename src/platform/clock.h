#pragma once
// The time of day (DOS function 2Ch) and the screen library's millisecond delay.
#include <cstdint>

namespace bravik::platform {

struct TimeOfDay {
  std::uint8_t hour = 0;        // 0..23, local time
  std::uint8_t minute = 0;      // 0..59
  std::uint8_t second = 0;      // 0..59
  std::uint8_t hundredths = 0;  // 0..99
  bool operator==(const TimeOfDay&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay now() = 0;
  // Waits about the given number of milliseconds (the display is presented first).
  virtual void delay(std::uint32_t milliseconds) = 0;
};

}  // namespace bravik::platform
