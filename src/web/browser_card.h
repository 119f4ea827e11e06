#pragma once
// The AdLib card and the timer's channel 0 of the browser, on the game's side. The chip itself
// runs in the page's audio thread; here the player's ticks run on their exact chip samples,
// a little ahead of what the audio thread has rendered, and every register write is stamped
// with the sample it belongs to, so the audio thread applies it there. Status reads are
// answered here by the writer-side timers. Without sound (no audio thread in this browser)
// the card is absent: status FFh, writes vanish, no tick reaches the game.
#include <cstdint>
#include <vector>

#include "card/port_timers.h"
#include "card/tick_clock.h"
#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::web {

// How far ahead of the audio thread the ticks run, in chip samples (100 ms): more than the
// audio thread's report interval while music plays (about 46 ms), with room for a busy page.
inline constexpr std::uint64_t soundLookAhead = 4972;

struct TimedWrite {
  std::uint64_t sample = 0;  // chip samples from the start of the audio stream
  std::uint8_t reg = 0;
  std::uint8_t value = 0;
  bool operator==(const TimedWrite&) const = default;
};

class BrowserCard final : public platform::Timer, public platform::Opl2 {
 public:
  explicit BrowserCard(bool audible) : audible_(audible) {}
  // One card in one page: a copy would run the same handler on a second timer.
  BrowserCard(const BrowserCard&) = delete;
  BrowserCard& operator=(const BrowserCard&) = delete;

  void setDivisor(std::uint16_t divisor) override { ticks_.setDivisor(divisor); }
  platform::TickHandler* setHandler(platform::TickHandler* handler) override;
  // Ticks run only between the game's waits, so a lock just holds them back a little.
  void lock() override { ++lockDepth_; }
  void unlock() override { --lockDepth_; }

  void write(std::uint8_t reg, std::uint8_t value) override;
  std::uint8_t status() override { return audible_ ? ports_.status() : std::uint8_t{0xFF}; }

  // Runs every tick due before chip sample `sample` (the audio thread's position and the
  // look-ahead); the time never goes back, and nothing runs while locked.
  void advanceTo(std::uint64_t sample);
  // The writes made since the last call, in order, each with its sample.
  std::vector<TimedWrite> takeWrites();

  bool audible() const { return audible_; }
  bool ticking() const { return audible_ && handler_ != nullptr; }
  // The sample the next write belongs to.
  std::uint64_t horizon() const { return ticks_.samplePosition(); }
  const card::TickClock& clock() const { return ticks_; }

 private:
  bool audible_;
  platform::TickHandler* handler_ = nullptr;
  card::TickClock ticks_;
  card::PortTimers ports_;
  std::vector<TimedWrite> writes_;
  int lockDepth_ = 0;
};

}  // namespace bravik::web
