#pragma once
// The background player: one sequencer tick per timer interrupt, from startPlayer to
// stopPlayer, writing to the OPL2.
#include <cstdint>
#include <span>

#include "music/module_format.h"
#include "music/opl2_output.h"
#include "music/work_area.h"
#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::music {

// Timer divisors: about 50 Hz while a song plays, the BIOS rate (about 18.2 Hz) otherwise.
inline constexpr std::uint16_t playerDivisor = 0x5D37;
inline constexpr std::uint16_t biosDivisor = 0xFFFF;
// The divisor of a speed-and-tempo effect of 32..127 ticks a second. The player's own figure
// for the timer clock (the chip's is 1193182 Hz); kept on purpose.
constexpr std::uint16_t tempoDivisor(std::uint8_t ticksPerSecond) {
  return static_cast<std::uint16_t>(1193180u / ticksPerSecond);
}
// Ticks a row from startPlayer on, and the largest speed a speed-and-tempo effect sets (its
// larger parameters are tick rates).
inline constexpr std::uint8_t startSpeed = 6;
inline constexpr std::uint8_t maxSpeed = 31;

class Player : public platform::TickHandler {
 public:
  Player(platform::Timer& timer, platform::Opl2& opl2);
  // A playing player is stopped, so the handler never outlives it.
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Indexes the module, resets the synthesiser, installs the tick and sets the timer to 50 Hz.
  // Both blocks must stay in place until stopPlayer returns. A player that is playing is
  // stopped first.
  void startPlayer(std::span<const std::uint8_t> moduleData, WorkArea& workArea);
  // Gives the timer back when the tick is installed, then resets (silences) the synthesiser.
  void stopPlayer();
  bool playing() const { return installed_; }

  // One sequencer tick (the timer interrupt's work). Allocates nothing.
  void tick() override;

  // Carried from one song to the next.
  bool synthPresent() const { return out_.synthPresent(); }
  std::uint8_t depthBits() const { return out_.depthBits(); }

 private:
  void enterPattern();
  void rowStep(int channel);
  void walkForward(int channel, int rows);
  void endOfRow();
  void runRowEffect(int channel);
  void runTickEffect(int channel);
  void arpeggioStep(int channel);
  void slide(int channel, bool up);
  void portamentoStep(int channel);
  void speedAndTempo(std::uint8_t parameter);
  void changeVolume(int channel, int amount);
  void extendedRow(int channel);
  void extendedTick(int channel);

  platform::Timer& timer_;
  Opl2Output out_;
  ModuleView module_;
  WorkArea* work_ = nullptr;
  platform::TickHandler* savedHandler_ = nullptr;
  bool installed_ = false;
  std::uint8_t jumpPending_ = 0;
  std::uint8_t jumpRow_ = 0;
  std::uint8_t jumpPosition_ = 0;
};

}  // namespace bravik::music
