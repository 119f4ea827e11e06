#pragma once
// Internal to the chip: the channels that are heard in a block, sample by sample. Each
// channel's modulator feeds itself back through two table loads per sample, a chain that
// cannot be hurried; running three channels in one loop lets their chains overlap, and the
// carriers and the sum come free in their shadow.
#include <cstddef>
#include <cstdint>

namespace bravik::opl2::block {

// One heard two-operator channel through a block.
struct Voice {
  // Accumulators, read only above bit 9, so they may run on past 19 bits.
  std::uint32_t modPhase, carPhase;
  std::uint32_t modInc, carInc;
  std::int32_t m1, m2;  // the modulator's last two outputs
  std::uint32_t fbShift;
  std::int32_t fbMask;           // 0 without feedback
  std::int32_t fmMask, addMask;  // -1 for the connection in use, 0 for the other
  const std::uint16_t* modWave;  // the signed waveform tables
  const std::uint16_t* carWave;
  // The attenuation times 8 of each sample, or, where it holds through the block, once: the
  // level table moved on by it. An array of a value that holds is filled only if wanted.
  std::int32_t* modAtt;
  std::int32_t* carAtt;
  const std::int16_t* modLevel;
  const std::int16_t* carLevel;
  bool modConstant, carConstant;
  std::size_t channel;  // whose voice it is
};

// Adds the voices' output over samples [from, to) to sum, and moves their phases and
// modulator history on. `level` is the signed level table. The voices may be reordered.
void heardVoices(Voice* voices, std::size_t count, const std::int16_t* level, std::int32_t* sum, std::size_t from,
                 std::size_t to);

}  // namespace bravik::opl2::block
