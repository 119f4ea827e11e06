#pragma once
// The background player: one sequencer tick per timer interrupt, from startPlayer to
// stopPlayer, writing to the OPL2.
#include <cstdint>
#include <span>

#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::music {

struct WorkArea;

class Player : public platform::TickHandler {
 public:
  Player(platform::Timer& timer, platform::Opl2& opl2);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Indexes the module, resets the synthesiser, installs the tick and sets the timer to 50 Hz.
  void startPlayer(std::span<const std::uint8_t> moduleData, WorkArea& workArea);
  // Gives the timer back and silences the chip; does nothing when nothing plays.
  void stopPlayer();
  bool playing() const;

  // One sequencer tick (the timer interrupt's work). Allocates nothing.
  void tick() override;
};

}  // namespace bravik::music
