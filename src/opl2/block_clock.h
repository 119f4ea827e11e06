#pragma once
// Internal to the chip: the chip-wide clocks taken a block of samples at a time. Registers
// change only at writes, between blocks, so within a block these clocks are all the time
// there is: the sample count, the tremolo, the noise generator and the envelope clock, each
// moved on in closed form by a block's length instead of sample by sample.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "opl2/tables.h"

namespace bravik::opl2::block {

// The longest block: the vibrato moves on every 1024 samples, and a block never spans it.
inline constexpr std::size_t maxLength = 1024;
// While any operator is heard, blocks also end where the tremolo moves on (every 64
// samples), so that within a block only its first sample can see another tremolo value.
inline constexpr std::size_t tremoloPeriod = 64;

// The 23-bit noise generator `samples` clocks on. Each clock shifts right and puts bit 0 xor
// bit 14 in at the top; the next nine of those bits are all known from the bits already
// there, so nine clocks go at once.
constexpr std::uint32_t noiseAfter(std::uint32_t noise, std::uint64_t samples) {
  while (samples > 0) {
    const unsigned k = static_cast<unsigned>(std::min<std::uint64_t>(samples, 9));
    const std::uint32_t bits = (noise ^ (noise >> 14)) & ((1u << k) - 1);
    noise = (noise >> k) | (bits << (23 - k));
    samples -= k;
  }
  return noise;
}

// The tremolo's attenuation at triangle position 0..209.
constexpr std::int32_t tremoloAt(int position, bool deep) {
  const int triangle = position < 105 ? position : 210 - position;
  return triangle >> (deep ? 2 : 4);
}

struct Clocks {
  std::uint64_t position = 0;  // samples since reset
  int tremoloPos = 0;          // 0..209, one step after every 64th sample
  std::int32_t tremolo = 0;    // what the next sample adds (worked out at the end of the last)
  std::uint32_t noise = 1;

  // What every sample of a block but its first adds: the first still uses the value the last
  // sample worked out, with the tremolo depth in force then.
  std::int32_t tremoloAfterFirst(bool deep) const { return tremoloAt(tremoloPos, deep); }

  // The end of `samples` samples.
  void advance(std::uint64_t samples, bool deep) {
    if (samples == 0) return;
    const std::uint64_t steps = (position + samples) / 64 - position / 64;
    tremoloPos = static_cast<int>((static_cast<std::uint64_t>(tremoloPos) + steps) % 210);
    tremolo = tremoloAt(tremoloPos, deep);
    noise = noiseAfter(noise, samples);
    position += samples;
  }
};

// The envelope clock for sample n. Its counter C moves on after every odd sample, so the
// value in force at sample n is C = n / 2 - 1 (0 for the first two samples).
inline std::uint64_t envelopeCounter(std::uint64_t n) { return n < 2 ? 0 : n / 2 - 1; }
inline int envelopeA(std::uint64_t c) { return (c & 8191) == 0 ? 0 : 1 + std::countr_zero(c); }

// The envelope step size of every rate for sample n.
inline const std::uint8_t* envelopeSteps(const Tables& t, std::uint64_t n) {
  const std::uint64_t c = envelopeCounter(n);
  return t.egStep[n & 1][static_cast<std::size_t>(envelopeA(c))][c & 3].data();
}

// The envelope clock over one block: each sample's step sizes, and the largest A of its odd
// samples (rates 4-47 step only where A reaches 12 - rate_hi).
struct EnvelopeSchedule {
  std::array<const std::uint8_t*, maxLength> steps;
  int maxA = 0;

  void build(const Tables& t, std::uint64_t first, std::size_t length) {
    maxA = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint64_t n = first + i;
      const std::uint64_t c = envelopeCounter(n);
      const int a = envelopeA(c);
      steps[i] = t.egStep[n & 1][static_cast<std::size_t>(a)][c & 3].data();
      if ((n & 1) != 0) maxA = std::max(maxA, a);
    }
  }
};

}  // namespace bravik::opl2::block
