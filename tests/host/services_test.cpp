// The host's small services: the clock, the random numbers, the DOS stand-ins.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "host/stand_ins.h"
#include "host/system_clock.h"
#include "host/system_random.h"

namespace bravik::host {
namespace {

// The time zone set for one test and the one before given back after it, so that the tests
// after it in the same program see the zone they were started with.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (before_) ::setenv("TZ", before_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> before_;
};

TEST(SystemRandom, UniformBelowTheBound) {
  SystemRandom random;
  random.seed(42);
  // A bound of 0 has no number below it; the answer is 0, not a division by zero.
  EXPECT_EQ(random.below(0), 0u);
  EXPECT_EQ(random.below(1), 0u);
  std::array<int, 99> counts{};
  for (int i = 0; i < 99'000; ++i) {
    const std::uint32_t r = random.below(99);
    ASSERT_LT(r, 99u);
    ++counts[r];
  }
  // 99,000 draws over 99 values average 1000 each. Chance spreads a count by about 31, so 150 is a
  // wide margin, and the fixed seed gives the same counts in each run.
  for (const int c : counts) EXPECT_NEAR(c, 1000, 150);
  SystemRandom a;
  SystemRandom b;
  a.randomize();
  b.seed(0);
  EXPECT_NE(a.below(1u << 31), b.below(1u << 31)) << "randomize changes the seed";
}

TEST(SystemClock, LocalTimeOfDayWithHundredths) {
  const ScopedTimeZone utc("UTC");
  // 2026-12-23 14:53:07.456 UTC
  EXPECT_EQ(localTimeOfDay(1798037587, 456'000'000), (platform::TimeOfDay{14, 53, 7, 45}));
  EXPECT_EQ(localTimeOfDay(1798070399, 999'999'999), (platform::TimeOfDay{23, 59, 59, 99}));
}

TEST(StandIns, AnsiIsBuiltInAndThereIsNoFossilDriver) {
  BuiltInAnsiPrograms programs;
  EXPECT_EQ(programs.ansiInstallationCheck(), 0xFF);
  EXPECT_EQ(programs.execute("ANSI.COM", ""), 2);
  NoSerialDriver serial;
  EXPECT_NE(serial.initialise(0), 0x1954);
}

}  // namespace
}  // namespace bravik::host
