#pragma once
// The operations the music points use: the module slot's load and release and the player's
// start and stop. The game calls them only when musicOn is 1; tests put a recorder in their
// place, the game the real player.
#include <cstdint>

#include "music/module_slot.h"
#include "music/player.h"
#include "platform/machine.h"

namespace bravik::flow {

class MusicControl {
 public:
  virtual ~MusicControl() = default;
  virtual void loadModule(music::ModuleSlot& slot) = 0;
  virtual void releaseModule(music::ModuleSlot& slot) = 0;
  virtual void startPlayer(music::ModuleSlot& slot) = 0;
  virtual void stopPlayer() = 0;
  // On an early exit: when musicOn is 1, stop and release.
  virtual void endMusic(std::uint8_t musicOn, music::ModuleSlot& slot) = 0;
};

// The real music: the player on the machine's timer and synthesiser. Owning the player here
// means that however the game ends, also by a run-time error, unwinding stops it.
class PlayerMusic : public MusicControl {
 public:
  explicit PlayerMusic(platform::Machine& machine) : files_(machine.files), player_(machine.timer, machine.opl2) {}
  void loadModule(music::ModuleSlot& slot) override { music::loadModule(slot, files_); }
  void releaseModule(music::ModuleSlot& slot) override { music::releaseModule(slot); }
  void startPlayer(music::ModuleSlot& slot) override;
  void stopPlayer() override { player_.stopPlayer(); }
  void endMusic(std::uint8_t musicOn, music::ModuleSlot& slot) override {
    music::endMusic(musicOn, player_, slot);
  }

 private:
  platform::Files& files_;
  music::Player player_;
};

// No music at all, whatever the settings say: nothing loads, nothing plays. For runs in which
// the songs play no part, such as the pictures and the screens compared between front ends.
class NoMusic final : public MusicControl {
 public:
  void loadModule(music::ModuleSlot& slot) override { slot.loaded = 0; }
  void releaseModule(music::ModuleSlot& slot) override { slot.loaded = 0; }
  void startPlayer(music::ModuleSlot&) override {}
  void stopPlayer() override {}
  void endMusic(std::uint8_t, music::ModuleSlot&) override {}
};

}  // namespace bravik::flow
