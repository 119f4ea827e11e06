#pragma once
// A machine that plays the same game twice: random draws from a fixed seed (every randomize
// ignored) and a time of day that stands still. The page takes them from its test parameters
// and the browser test's reference runs use the same, so that the same keys give the same
// screens on both.
#include <cstdint>

#include "host/system_random.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace bravik::host {

class ReplayRandom final : public platform::Random {
 public:
  explicit ReplayRandom(std::uint64_t seed) { generator_.seed(seed); }
  void randomize() override {}
  std::uint32_t below(std::uint32_t bound) override { return generator_.below(bound); }

 private:
  SystemRandom generator_;
};

// The given time of day from start to end; waits still take as long as the clock inside.
class FrozenTimeOfDay final : public platform::Clock {
 public:
  FrozenTimeOfDay(platform::Clock& inner, platform::TimeOfDay time) : inner_(inner), time_(time) {}
  platform::TimeOfDay now() override { return time_; }
  void delay(std::uint32_t milliseconds) override { inner_.delay(milliseconds); }

 private:
  platform::Clock& inner_;
  platform::TimeOfDay time_;
};

}  // namespace bravik::host
