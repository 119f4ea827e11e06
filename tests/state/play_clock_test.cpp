/*
 * Tests how playing time is worked out from readings of the time of day, which carries no date.
 * Each reading updates the same PlayClock, so their order matters: one that lies earlier in the
 * day than expected is taken as a passed midnight. The minutes reached so far are then carried and
 * counting starts again from that reading.
 */
#include "state/play_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace bravik::state {
namespace {

struct Reading {
  int hour, minute;
  int total, hours, minutes;
};

struct ClockCase {
  const char* what;
  int startHour, startMinute;
  std::vector<Reading> readings;
};

// Over midnight, 23:40 to 23:55 gives 15 minutes. 0:20 keeps those 15 and becomes the new start,
// so the time since the last reading is not counted, and 0:50 gives 15 + 30 = 45. Without a
// reading before midnight there is nothing to carry and the total is 0.
TEST(PlayClock, ReadingsFromTheTimeOfDay) {
  const ClockCase cases[] = {
      {"within an hour", 21, 50, {{22, 10, 20, 0, 20}}},
      {"whole hours", 10, 0, {{11, 0, 60, 1, 0}, {12, 35, 155, 2, 35}}},
      {"same minute", 9, 15, {{9, 15, 0, 0, 0}}},
      {"over midnight", 23, 40, {{23, 55, 15, 0, 15}, {0, 20, 15, 0, 15}, {0, 50, 45, 0, 45}}},
      {"first reading after midnight", 23, 40, {{0, 20, 0, 0, 0}}},
      // Not in the original (it handled one crossing only): every later midnight carries too.
      {"second midnight",
       22,
       0,
       {{23, 30, 90, 1, 30},
        {1, 0, 90, 1, 30},
        {23, 0, 1410, 23, 30},
        {0, 30, 1410, 23, 30},
        {2, 30, 1530, 25, 30}}},
      // The start hour again the next day, a few minutes earlier: a crossing, not 65000 minutes.
      {"same hour next day", 10, 30, {{10, 20, 0, 0, 0}, {11, 20, 60, 1, 0}}},
  };
  for (const ClockCase& c : cases) {
    PlayClock clock;
    clock.startHour = static_cast<std::uint16_t>(c.startHour);
    clock.startMinute = static_cast<std::uint16_t>(c.startMinute);
    clock.clockState = 1;
    for (const Reading& r : c.readings) {
      readPlayClockAt(clock, {static_cast<std::uint8_t>(r.hour), static_cast<std::uint8_t>(r.minute), 0, 0});
      EXPECT_EQ(clock.totalMinutes, r.total) << c.what << " at " << r.hour << ":" << r.minute;
      // Hours run on past a day: 1530 minutes are 25 hours and 30 minutes.
      EXPECT_EQ(clock.hours, r.hours) << c.what;
      EXPECT_EQ(clock.minutes, r.minutes) << c.what;
    }
  }
}

TEST(PlayClock, CrossingMovesTheStartAndMarksTheState) {
  PlayClock clock;
  clock.startHour = 23;
  clock.startMinute = 40;
  clock.clockState = 1;
  // This reading supplies the 15 minutes that the crossing carries.
  readPlayClockAt(clock, {23, 55, 0, 0});
  EXPECT_EQ(clock.clockState, 1);
  readPlayClockAt(clock, {0, 20, 30, 5});
  EXPECT_EQ(clock.clockState, 2);
  EXPECT_EQ(clock.startHour, 0);
  EXPECT_EQ(clock.startMinute, 20);
  EXPECT_EQ(clock.carriedMinutes, 15);
}

}  // namespace
}  // namespace bravik::state
