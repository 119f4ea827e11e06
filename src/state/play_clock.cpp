#include "state/play_clock.h"

namespace bravik::state {

void startClock(PlayClock& clock, platform::Clock& timeOfDay) {
  const platform::TimeOfDay now = timeOfDay.now();
  clock.startHour = now.hour;
  clock.startMinute = now.minute;
}

void readPlayClock(PlayClock& clock, platform::Clock& timeOfDay) { readPlayClockAt(clock, timeOfDay.now()); }

void readPlayClockAt(PlayClock& clock, const platform::TimeOfDay& now) {
  // A time of day earlier than the start means midnight has passed. Unlike the original, which
  // handled only the first crossing and only when the hour went below the start hour, every
  // crossing is carried, so a play of a day or more keeps counting instead of wrapping to
  // some 65000 minutes. Kept on purpose: the minutes between the last reading before
  // midnight and the first one after it are not counted, and counting restarts there.
  const int nowOfDay = now.hour * 60 + now.minute;
  const int startOfDay = clock.startHour * 60 + clock.startMinute;
  if (clock.clockState != 0 && nowOfDay < startOfDay) {
    clock.carriedMinutes = clock.totalMinutes;
    clock.startHour = now.hour;
    clock.startMinute = now.minute;
    clock.clockState = 2;
  }
  clock.totalMinutes = static_cast<std::uint16_t>(60 * (now.hour - clock.startHour) +
                                                  (now.minute - clock.startMinute) + clock.carriedMinutes);
  clock.hours = static_cast<std::uint16_t>(clock.totalMinutes / 60);
  clock.minutes = static_cast<std::uint16_t>(clock.totalMinutes % 60);
}

}  // namespace bravik::state
