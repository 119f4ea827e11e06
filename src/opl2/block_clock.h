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
// The tremolo moves on every 64 samples.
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

  // What the samples of a block add from the second up to the tremolo's next step: the first
  // still uses the value the last sample worked out, with the tremolo depth in force then.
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

// The envelope clock over one block, from its first sample's position.
class EnvelopeClock {
 public:
  EnvelopeClock(const Tables& t, std::uint64_t first) : t_(&t), first_(first), steps0_(envelopeSteps(t, first)) {}

  // Every rate's step size at the block's first sample.
  const std::uint8_t* firstSteps() const { return steps0_; }

  // Rates 48-63 (rate_hi 12-15) may step on any sample; their step at sample i.
  int fastStep(int rate, std::size_t i) const {
    const std::uint64_t n = first_ + i;
    return t_->egStep[n & 1][0][envelopeCounter(n) & 3][static_cast<std::size_t>(rate)];
  }

  // Rates 4-47 step by one on odd samples whose clock value C has 11 - rate_hi trailing zeros
  // (A = 12 - rate_hi), 12 - rate_hi more with rate_lo bit 1, 13 - rate_hi with bit 0. The
  // samples of the block from 64 w on where the rate steps: bit j for sample 64 w + j.
  std::uint64_t slowSteps(int rate, std::size_t w) const {
    const int hi = rate >> 2;
    std::uint64_t mask = withA(12 - hi, w);
    if ((rate & 2) != 0) mask |= withA(13 - hi, w);
    if ((rate & 1) != 0) mask |= withA(14 - hi, w);
    return mask;
  }

 private:
  // The samples from 64 w on that use A = a (1..13): odd samples n = 2 C + 3 with C of a - 1
  // trailing zeros, that is n = 2^a + 3 modulo 2^(a + 1). (C = 0 at the first four samples
  // gives A = 0, as does every multiple of 8192, which has more trailing zeros.)
  std::uint64_t withA(int a, std::size_t w) const {
    static constexpr std::array<std::uint64_t, 6> every = {
        0, 0, 0x1111111111111111, 0x0101010101010101, 0x0001000100010001, 0x0000000100000001};
    const std::uint64_t start = first_ + 64 * w;
    const std::uint64_t wrap = (std::uint64_t{2} << a) - 1;  // modulo the period, 2^(a + 1)
    const std::uint64_t offset = ((std::uint64_t{1} << a) + 3 - start) & wrap;
    std::uint64_t mask = 0;
    if (a + 1 <= 5) mask = every[static_cast<std::size_t>(a + 1)] << offset;
    else if (offset < 64) mask = std::uint64_t{1} << offset;
    if (start < 3) mask &= ~std::uint64_t{0} << (3 - start);
    return mask;
  }

  const Tables* t_;
  std::uint64_t first_;
  const std::uint8_t* steps0_;
};

}  // namespace bravik::opl2::block
