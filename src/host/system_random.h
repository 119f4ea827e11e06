#pragma once
// The random generator of the real machine: seeded from the time of day at sub-second
// resolution, uniform below a bound.
#include <cstdint>

#include "platform/random.h"

namespace bravik::host {

class SystemRandom final : public platform::Random {
 public:
  void randomize() override;
  std::uint32_t below(std::uint32_t bound) override;
  void seed(std::uint64_t value) { state_ = value; }

 private:
  std::uint32_t next();
  std::uint64_t state_ = 0;  // the run-time library starts from seed 0 until randomized
};

}  // namespace bravik::host
