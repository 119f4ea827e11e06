#pragma once
// The play clock: whole minutes played, counted from the hour and minute of the time of day,
// carried over midnight.
#include <cstdint>

#include "platform/clock.h"

namespace bravik::state {

struct PlayClock {
  std::uint16_t startHour = 0;
  std::uint16_t startMinute = 0;
  std::uint8_t clockState = 0;  // 0 idle, 1 armed, 2 a midnight crossing handled
  std::uint16_t carriedMinutes = 0;
  std::uint16_t totalMinutes = 0;
  std::uint16_t hours = 0;
  std::uint16_t minutes = 0;
};

// Records the hour and minute at which play begins.
void startClock(PlayClock& clock, platform::Clock& timeOfDay);
// Updates totalMinutes, hours and minutes from the time of day.
void readPlayClock(PlayClock& clock, platform::Clock& timeOfDay);
// The same for a given time of day.
void readPlayClockAt(PlayClock& clock, const platform::TimeOfDay& now);

}  // namespace bravik::state
