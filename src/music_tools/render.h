#pragma once
// Offline rendering: the game's player driving the emulated card in sample time, so that a
// song renders to the same samples every time, and the little file formats the tools write.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "card/sound_clock.h"
#include "music/player.h"
#include "music/work_area.h"
#include "platform/emulated_card.h"

namespace bravik::music {

// A module played from startPlayer on, as the game plays it.
class ModuleRenderer {
 public:
  // Starts the player; an observer sees every write from the first one of startPlayer on.
  explicit ModuleRenderer(std::span<const std::uint8_t> module, card::WriteObserver* observer = nullptr);
  ModuleRenderer(const ModuleRenderer&) = delete;
  ModuleRenderer& operator=(const ModuleRenderer&) = delete;

  void render(std::span<std::int16_t> out) { card_.render(out); }
  card::SoundClock& clock() { return card_.clock(); }
  const WorkArea& workArea() const { return *work_; }

 private:
  std::vector<std::uint8_t> module_;
  platform::EmulatedCard card_;
  std::unique_ptr<WorkArea> work_ = std::make_unique<WorkArea>();
  Player player_{card_, card_};  // last: stopped before the rest goes
};

// Chip samples from startPlayer until a time in timer counts: the tick due then does not run.
std::uint64_t chipSamplesUntil(std::uint64_t timerCounts);

// The most samples a 16-bit mono WAV file can hold: its RIFF size field (36 bytes more than the
// data) is 32 bits.
inline constexpr std::uint32_t maxWavSamples = (0xFFFF'FFFFu - 36) / 2;
// The 44-byte header of a 16-bit mono PCM WAV file of `samples` samples, at most maxWavSamples.
std::vector<std::uint8_t> wavHeader(std::uint32_t rate, std::uint32_t samples);
// Samples as the little-endian bytes of a WAV file's data.
void appendWavSamples(std::vector<std::uint8_t>& out, std::span<const std::int16_t> samples);

}  // namespace bravik::music
