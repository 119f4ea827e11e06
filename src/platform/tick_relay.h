#pragma once
// Hands the chip's timer ticks (counted in chip samples) on to the game's handler, for the
// cards that keep the timer in sample time.
#include "opl2/tick_clock.h"
#include "platform/timer.h"

namespace bravik::platform {

struct TickRelay final : opl2::TickHandler {
  platform::TickHandler* handler = nullptr;  // the name alone would be the base class
  void tick() override { handler->tick(); }
};

}  // namespace bravik::platform
