#pragma once
// DOS standard output (handle 1) when it is the console device: every byte goes at once to the
// console driver, which on this platform is the ANSI interpreter drawing into video memory.
#include <cstdint>

namespace bravik::platform {

class StandardOutput {
 public:
  virtual ~StandardOutput() = default;
  // Writes one byte; returns 0 or the DOS error number of a failed write.
  virtual int write(std::uint8_t byte) = 0;
};

}  // namespace bravik::platform
