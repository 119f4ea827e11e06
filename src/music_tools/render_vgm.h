#pragma once
// VGM files (the chiptune register-log format, version 1.51) holding YM3812 writes: reading
// them for the emulator, writing the player's register stream as one, and playing one on any
// Opl2 from the timer's tick.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/opl2.h"
#include "platform/timer.h"

namespace bravik::music {

inline constexpr std::uint32_t vgmRate = 44100;        // VGM time is counted in these samples
inline constexpr std::uint32_t ym3812Clock = 3579545;  // the AdLib card's crystal

struct VgmWrite {
  std::uint64_t sample = 0;  // when, in VGM samples
  std::uint8_t reg = 0;
  std::uint8_t value = 0;
};

struct Vgm {
  std::vector<VgmWrite> writes;          // the YM3812 writes, in order
  std::uint64_t totalSamples = 0;        // the length, all waits added up
  std::optional<std::size_t> loopWrite;  // first write of the looped part
  std::uint64_t loopSample = 0;          // where the looped part begins
  std::size_t skippedCommands = 0;       // commands for other chips, passed over
  bool looped() const { return loopWrite.has_value() && loopSample < totalSamples; }
  // VGM samples for the whole file played `loops` times (the looped part repeated).
  std::uint64_t samplesFor(std::uint32_t loops) const;
};

struct VgmResult {
  std::optional<Vgm> vgm;
  std::string error;  // why the file cannot be played, when vgm is empty
};

VgmResult parseVgm(std::span<const std::uint8_t> bytes);
// True when the bytes begin like a VGM file (or a compressed one).
bool looksLikeVgm(std::span<const std::uint8_t> bytes);

// One write of a register stream at its exact time (SoundClock time units).
struct TimedWrite {
  std::uint64_t time = 0;
  std::uint8_t reg = 0;
  std::uint8_t value = 0;
};

// A VGM file of the stream, ending at endTime and looping from loopTime (when given). A key-on
// that follows a key-off of the same channel at one instant gets one sample of its own, so
// players that apply writes at once still restart the note as the card did.
// The names of the GD3 tag that players show (printable ASCII).
struct VgmTags {
  std::string track;
  std::string game;
  std::string system = "IBM PC / AdLib";
  std::string converter = "bravik-music vgm";
};
std::vector<std::uint8_t> writeVgm(std::span<const TimedWrite> writes, std::uint64_t endTime,
                                   std::optional<std::uint64_t> loopTime, const VgmTags& tags = {});

// SoundClock time units to VGM samples, rounded down.
std::uint64_t vgmSamples(std::uint64_t timeUnits);

// Plays a VGM on an Opl2 from a timer set to vgmTickDivisor: every tick (about one chip
// sample) writes what has fallen due. Plays the looped part `loops` times in all.
inline constexpr std::uint16_t vgmTickDivisor = 24;  // 24 timer counts = one chip sample

class VgmPlayer : public platform::TickHandler {
 public:
  VgmPlayer(const Vgm& vgm, platform::Opl2& chip, std::uint32_t loops);
  void tick() override;
  std::uint64_t position() const { return now_; }  // VGM samples played
  std::uint64_t length() const { return vgm_.samplesFor(loops_); }
  bool finished() const { return now_ >= length(); }

 private:
  const Vgm& vgm_;
  platform::Opl2& chip_;
  std::uint32_t loops_;
  std::uint64_t ticks_ = 0;
  std::uint64_t now_ = 0;
  std::size_t next_ = 0;
  std::uint64_t offset_ = 0;  // VGM time added by the loops played so far
  std::uint32_t played_ = 1;
};

}  // namespace bravik::music
