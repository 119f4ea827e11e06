#pragma once
// The AdLib card and the timer's channel 0 as this PC has them: the emulated chip in sample
// time behind the game's Opl2 and Timer interfaces. Ticks are counted in chip samples, so
// whoever renders the card (an audio device, an offline renderer) also runs the game's timer
// interrupt, each tick on its exact sample.
#include <cstdint>
#include <span>

#include "card/sound_clock.h"
#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::platform {

class EmulatedCard final : public Timer, public Opl2 {
 public:
  EmulatedCard() = default;
  // One card in one machine: a copy would run the same handler on a second timer.
  EmulatedCard(const EmulatedCard&) = delete;
  EmulatedCard& operator=(const EmulatedCard&) = delete;

  void setDivisor(std::uint16_t divisor) override { clock_.setDivisor(divisor); }
  TickHandler* setHandler(TickHandler* handler) override { return clock_.setHandler(handler); }
  // Nothing runs concurrently here; a threaded owner brings its own lock.
  void lock() override {}
  void unlock() override {}

  void write(std::uint8_t reg, std::uint8_t value) override { clock_.write(reg, value); }
  std::uint8_t status() override { return clock_.status(); }

  // Renders out.size() chip samples, running every tick that falls due on its sample.
  void render(std::span<std::int16_t> out) { clock_.render(out); }

  card::SoundClock& clock() { return clock_; }
  const card::SoundClock& clock() const { return clock_; }

 private:
  card::SoundClock clock_;
};

}  // namespace bravik::platform
