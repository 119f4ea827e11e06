#pragma once
// The PC clock on this machine: local time of day, and the delay of the screen library, which
// shows the frame first and keeps taking keys while it waits.
#include "platform/clock.h"
#include "platform/posix/front_end_keyboard.h"

namespace bravik::platform {

class SystemClock final : public Clock {
 public:
  explicit SystemClock(FrontEndKeyboard& session) : session_(session) {}
  TimeOfDay now() override;
  void delay(std::uint32_t milliseconds) override { session_.delay(milliseconds); }

 private:
  FrontEndKeyboard& session_;
};

// The local time of day at the given moment (seconds and nanoseconds since the epoch).
TimeOfDay localTimeOfDay(long long seconds, long nanoseconds);

}  // namespace bravik::platform
