#pragma once
// A module played from startPlayer on as the card plays it, with every register write and
// every tick kept at the chip sample where it happened, so that the song can be played again
// one channel at a time. The chip's output is the clipped sum of its nine channels, so the
// nine solo renderings add up to the mix wherever the mix does not clip, but for the chip's
// rest: a silent operator gives 0 or -1 by the sign of its phase, a few units in all.
#include <cstdint>
#include <span>
#include <vector>

namespace bravik::music {

struct RecordedWrite {
  std::uint64_t sample = 0;  // the chip sample before which the write reaches the chip
  std::uint64_t tick = 0;    // the tick that made it, counted from 1 (0: startPlayer)
  std::uint8_t reg = 0;
  std::uint8_t value = 0;
};

struct ModuleRecording {
  std::vector<std::int16_t> mix;           // the song, as the emulated card renders it
  std::vector<RecordedWrite> writes;       // in the order the player made them
  std::vector<std::uint64_t> tickSamples;  // [t - 1]: the sample at which tick t ran
};

// Plays a module (one that has passed the load check) for `samples` chip samples.
ModuleRecording recordModule(std::span<const std::uint8_t> module, std::uint64_t samples);

// The recording played again with only `channel` (0..8) keyed on: what that channel adds to
// the mix. Any other channel number keys every channel, which gives the mix again.
std::vector<std::int16_t> soloChannel(const ModuleRecording& recording, int channel);

}  // namespace bravik::music
