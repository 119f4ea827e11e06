/*
 * Turns the system's real-time clock into local time of day, split into the hour, minute, second
 * and hundredth that the platform's clock interface hands out.
 */
#include "host/system_clock.h"

#include <ctime>

namespace bravik::host {

platform::TimeOfDay localTimeOfDay(long long seconds, long nanoseconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  // Nanoseconds become hundredths by whole division: 999,999,999 gives 99, never 100.
  return platform::TimeOfDay{static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
                             // a leap second shows as 59, as DOS never counts past it
                             static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                             static_cast<std::uint8_t>(nanoseconds / 10'000'000)};
}

platform::TimeOfDay SystemClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return localTimeOfDay(ts.tv_sec, ts.tv_nsec);
}

}  // namespace bravik::host
