#pragma once
// Internal to the chip: the channels that are heard in a block, sample by sample. Each
// channel's modulator feeds itself back through two table loads per sample, a chain that
// cannot be hurried; running three channels in one loop lets their chains overlap, and the
// carriers and the sum come free in their shadow.
#include <algorithm>
#include <bit>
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
  const std::uint16_t* modWave;  // the waveforms' entries (Tables::wave)
  const std::uint16_t* carWave;
  // The attenuation times 8 of each sample, or, where it holds through the block, once: the
  // level table moved on by it. An array of a value that holds is filled only if wanted.
  std::int16_t* modAtt;
  std::int16_t* carAtt;
  const std::int16_t* modLevel;
  const std::int16_t* carLevel;
  bool modConstant, carConstant;
  std::size_t channel;  // whose voice it is
  // Where the attenuations change, when they change only a few times (else null): a voice
  // alone in the loop then runs from change to change with no array.
  const std::uint16_t* modChanges;
  std::size_t modChangeCount;
  const std::uint16_t* carChanges;
  std::size_t carChangeCount;
};

// Where the last voices of a block put the finished samples: their sum plus what the silent
// channels add, clipped (and through the card's DAC if dac), in out. The silent channels'
// part is given as its changes (silent[i], added up from silentSoFar).
struct Finish {
  std::int16_t* out;
  const std::int32_t* silent;
  bool dac;
  std::int32_t silentSoFar = 0;
};

// Adds the voices' output over samples [from, to) to sum, or with `finish` puts the finished
// samples out, and moves their phases and modulator history on. `level` is the output
// table (Tables::output). The voices may be reordered.
void heardVoices(Voice* voices, std::size_t count, const std::int16_t* level, std::int32_t* sum, std::size_t from,
                 std::size_t to, Finish* finish);

// The 16-bit sample for a sum: clipped, and through the DAC's floating point if dac (|v| < 512
// exact, each further octave loses one more low bit, up to 6 for 16384-32767, rounding down).
inline std::int16_t finishedSample(std::int32_t sum, bool dac) {
  const std::int32_t v = std::clamp<std::int32_t>(sum, -32768, 32767);
  if (!dac) return static_cast<std::int16_t>(v);
  const std::uint32_t magnitude = static_cast<std::uint32_t>(v < 0 ? ~v : v);
  const int shift = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 9);
  return static_cast<std::int16_t>((v >> shift) * (1 << shift));
}

}  // namespace bravik::opl2::block
