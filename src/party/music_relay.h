#pragma once
// The game's sound card in party mode: the Timer and Opl2 the game is given, which play on the
// front end's sound device as before when it is audible, and otherwise on a card of their own
// paced by the wall clock, so that the player's ticks run (and far phones hear the music)
// whether or not the host has a sound device. Every register write is stamped with the chip
// sample on which the host's card applies it (the card's queue: the write's sample, or one
// after the last write) and handed on in music frames (music_frames.h) to the phones that asked.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "card/sound_clock.h"
#include "party/music_frames.h"
#include "platform/emulated_card.h"
#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::host {
class SoundDevice;
}

namespace bravik::party {

class Party;

// Where the frames go: the phones with music on.
class MusicSink {
 public:
  virtual ~MusicSink() = default;
  virtual bool wanted() = 0;
  virtual void send(std::vector<std::uint8_t> frame) = 0;
};

class MusicRelay final : public platform::Timer, public platform::Opl2 {
 public:
  // timer and opl2 are the front end's; when they are an audible host::SoundDevice the music
  // plays there, else on the relay's own card. `paced`: the relay's own thread renders that
  // card in real time and sends frames every few tens of ms; unpaced (tests) nothing runs until
  // advance(). BRAVIK_PARTY_MUSIC_DUMP=FILE (tests): the own card's samples, 16-bit LE, are
  // appended to FILE, preceded by the chip sample of the first as a line "start N\n".
  MusicRelay(MusicSink& sink, platform::Timer& timer, platform::Opl2& opl2, bool paced = true);
  ~MusicRelay() override;
  MusicRelay(const MusicRelay&) = delete;
  MusicRelay& operator=(const MusicRelay&) = delete;

  void setDivisor(std::uint16_t divisor) override;
  platform::TickHandler* setHandler(platform::TickHandler* handler) override;
  void lock() override;
  void unlock() override;
  void write(std::uint8_t reg, std::uint8_t value) override;
  std::uint8_t status() override;

  // The frame that starts a phone: the chip as it stands and the writes still to come.
  std::vector<std::uint8_t> startFrame();
  // Unpaced: renders `samples` on the own card (into `out` when given), then sends what is
  // waiting.
  void advance(std::size_t samples, std::vector<std::int16_t>* out = nullptr);
  bool ownCard() const { return device_ == nullptr; }

 private:
  class Ticks;
  void stamp(std::uint64_t position, std::uint8_t reg, std::uint8_t value);
  void flush();
  void run();
  void renderOwn(std::size_t samples, std::vector<std::int16_t>* out);

  MusicSink& sink_;
  platform::Timer& timer_;
  platform::Opl2& opl2_;
  host::SoundDevice* device_ = nullptr;  // the audible device, or null: the own card
  std::unique_ptr<Ticks> ticks_;         // the game's handler, seen running
  platform::EmulatedCard card_;
  std::recursive_mutex cardMutex_;  // the own card's interrupt lock
  std::mutex mutex_;                // the stamps below
  std::uint64_t lastSample_ = 0;
  bool anyWrite_ = false;
  std::vector<StampedWrite> waiting_;  // not yet sent
  std::deque<StampedWrite> recent_;    // the last writes, for a phone that starts
  std::uint64_t resendFrom_ = 0;       // the last start frame's sample
  int resendFlushes_ = 0;
  std::string dumpPath_;
  bool dumpStarted_ = false;
  bool paced_;
  bool stop_ = false;
  std::condition_variable_any wake_;
  std::thread thread_;
};

// The relay's sink and start frames through the party's server.
class PartyMusic final : public MusicSink {
 public:
  explicit PartyMusic(Party& party) : party_(party) {}
  bool wanted() override;
  void send(std::vector<std::uint8_t> frame) override;

 private:
  Party& party_;
};

}  // namespace bravik::party
