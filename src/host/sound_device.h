#pragma once
// The sound card of the real machine: the OPL2 and the timer that drives the music. The chip
// is emulated and played through SDL audio; the audio stream's sample count is the timer, so
// the music keeps time to the sample whatever the game is doing. When no audio device can be
// opened the chip counts as absent (status FFh) and the game runs silent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "card/sound_clock.h"
#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::host {

class SoundDevice : public platform::Timer, public platform::Opl2 {
 public:
  // True when a sound card plays the chip; false for the silent stand-in.
  virtual bool audible() = 0;
  // The card's sample rate (0 when silent).
  virtual std::uint32_t outputRate() = 0;
  // Longest time from a register write to the loudspeaker: the buffer being played, the one
  // being filled and the resampler's delay (0 when silent).
  virtual double latencySeconds() = 0;
  // Runs look on the chip and its clock while no tick runs (never, when silent). For views
  // and tests; may be called from inside a tick.
  virtual void inspect(const std::function<void(const card::SoundClock&)>& look) = 0;
};

struct SoundOptions {
  std::string device;          // SDL's name of the output device; empty: the default one
  std::uint32_t rate = 48000;  // asked for; the card may choose another
  // Samples per audio buffer: 21 ms at 48 kHz, large enough not to run dry on a busy desktop,
  // small enough that two of them keep a write within 50 ms of the loudspeaker.
  std::uint16_t frames = 1024;
};

// Never null: a silent device stands in when there is no sound output. Returns at once; the
// device is opened in the background and is ready by the time the first song starts (the
// first call that needs it waits for the open to finish).
std::unique_ptr<SoundDevice> openSoundDevice();
std::unique_ptr<SoundDevice> openSoundDevice(const SoundOptions& options);
// The stand-in on its own: status FFh, writes vanish, no tick ever reaches the game.
std::unique_ptr<SoundDevice> silentSoundDevice();

}  // namespace bravik::host
