#pragma once
// The PC clock on this machine: local time of day, and the delay of the screen library, which
// shows the frame first and keeps taking keys while it waits.
#include "host/front_end_keyboard.h"
#include "platform/clock.h"

namespace bravik::host {

class SystemClock final : public platform::Clock {
 public:
  explicit SystemClock(FrontEndKeyboard& session) : session_(session) {}
  platform::TimeOfDay now() override;
  void delay(std::uint32_t milliseconds) override { session_.delay(milliseconds); }

 private:
  FrontEndKeyboard& session_;
};

// The local time of day at the given moment (seconds and nanoseconds since the epoch).
platform::TimeOfDay localTimeOfDay(long long seconds, long nanoseconds);

}  // namespace bravik::host
