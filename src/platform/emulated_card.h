#pragma once
// The AdLib card and the timer's channel 0 as this PC has them: the emulated chip in sample
// time behind the game's Opl2 and Timer interfaces. Ticks are counted in chip samples, so
// whoever renders the card (an audio device, an offline renderer) also runs the game's timer
// interrupt, each tick on its exact sample.
#include <cstdint>
#include <span>

#include "opl2/sound_clock.h"
#include "platform/opl2.h"
#include "platform/tick_relay.h"
#include "platform/timer.h"

namespace bravik::platform {

static_assert(opl2::pitClockHz == pitClockHz);

class EmulatedCard final : public Timer, public Opl2 {
 public:
  EmulatedCard() = default;
  // The clock keeps a pointer to the relay below: the card stays where it was made.
  EmulatedCard(const EmulatedCard&) = delete;
  EmulatedCard& operator=(const EmulatedCard&) = delete;

  void setDivisor(std::uint16_t divisor) override { clock_.setDivisor(divisor); }
  TickHandler* setHandler(TickHandler* handler) override;
  // Nothing runs concurrently here; a threaded owner brings its own lock.
  void lock() override {}
  void unlock() override {}

  void write(std::uint8_t reg, std::uint8_t value) override { clock_.write(reg, value); }
  std::uint8_t status() override { return clock_.status(); }

  // Renders out.size() chip samples, running every tick that falls due on its sample.
  void render(std::span<std::int16_t> out) { clock_.render(out); }

  opl2::SoundClock& clock() { return clock_; }
  const opl2::SoundClock& clock() const { return clock_; }

 private:
  TickRelay relay_;
  opl2::SoundClock clock_;
};

}  // namespace bravik::platform
