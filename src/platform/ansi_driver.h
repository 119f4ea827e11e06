#pragma once
// The ANSI console driver: bytes written to DOS standard output are interpreted as ANSI.SYS
// did (cursor moves, erases, SGR colours, wrap and scroll) and drawn into video memory.
#include <cstdint>

#include "platform/standard_output.h"
#include "platform/video.h"

namespace bravik::platform {

class AnsiDriver : public StandardOutput {
 public:
  explicit AnsiDriver(VideoState& video) : video_(video) {}
  int write(std::uint8_t byte) override;

 private:
  VideoState& video_;
};

}  // namespace bravik::platform
