#pragma once
// The run-time library's random generator: seeded from the time of day, uniform below a bound.
#include <cstdint>

namespace bravik::platform {

class Random {
 public:
  virtual ~Random() = default;
  // A new seed from the time of day, at sub-second resolution.
  virtual void randomize() = 0;
  // A uniformly distributed whole number r with 0 <= r < bound; bound 0 gives 0.
  virtual std::uint32_t below(std::uint32_t bound) = 0;
};

}  // namespace bravik::platform
