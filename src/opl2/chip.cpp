#include "opl2/chip.h"

#include <algorithm>
#include <bit>

namespace bravik::opl2 {

namespace {

constexpr std::uint32_t phaseMask = (1u << 19) - 1;

// Level to amplitude through the exponent ROM: one's complement for the negative half, exact
// 0 for the silent quarters of waveforms 1 and 3. Any attenuation of 384 or more shifts the
// magnitude (at most 4084) out entirely and leaves only the sign; the level stays below 8192,
// so the shift is always less than 32.
[[gnu::always_inline]] inline std::int32_t waveLevel(const Tables& t, const std::uint16_t* wave,
                                                     std::uint32_t p, std::int32_t att8) {
  const std::uint16_t e = wave[p & 1023];
  const std::int32_t negative = -static_cast<std::int32_t>(e >> 15);
  return t.magnitude[static_cast<std::size_t>((e & 0x7FFF) + att8)] ^ negative;
}

// The same with the attenuation in units (the rhythm voices' sample-by-sample path).
inline std::int32_t waveOutput(const Tables& t, const std::uint16_t* wave, std::uint32_t p,
                               std::int32_t att) {
  return waveLevel(t, wave, p, att << 3);
}

// What the floating-point DAC makes of a 16-bit value: |v| < 512 exact, each further octave
// loses one more low bit (up to 6 for 16384-32767), rounding down.
std::int32_t dacValue(std::int32_t v) {
  const std::uint32_t magnitude = static_cast<std::uint32_t>(v < 0 ? ~v : v);  // 0..32767
  const int shift = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 9);
  return (v >> shift) * (1 << shift);
}

}  // namespace

void Chip::reset() {
  const bool dac = dac_;  // a property of the card, not of the chip's state
  *this = Chip();
  dac_ = dac;
}

// ---------------------------------------------------------------------------------------
// The sample loop

// One sample of the envelope generator; returns true on a key-on edge (the phase resets).
// The attack, the decay/sustain pair and the release are taken apart so that the common
// paths test little; the order of the rules is the chip's (see the envelope notes).
[[gnu::always_inline]] inline bool Chip::envelopeStep(const OperatorRegisters& p, Operator& op,
                                                          const std::uint8_t* steps) {
  static constexpr std::array<std::int32_t, 4> unitsOfStep = {0, 1, 2, 4};
  const std::int32_t start = op.env;
  switch (op.state) {
    case EgState::release:
      if (p.key) {  // key-on edge: attack from the current level, instant at rates 60-63
        if ((p.rate[0] >> 2) == 15) op.env = 0;
        op.state = EgState::attack;
        return true;
      }
      op.env = start >= 504 ? 511 : start + unitsOfStep[steps[p.rate[3]]];
      return false;
    case EgState::attack:
      if (start == 0) {
        op.state = EgState::decay;
      } else if (p.key) {
        const int rate = p.rate[0];
        const int s = steps[rate];
        if (s > 0 && (rate >> 2) != 15) op.env = start + ((~start) >> (4 - s));
      }
      break;
    default:  // decay, sustain
      if (start >= 504) op.env = 511;
      if (op.state == EgState::decay && (start >> 4) == p.sustainTarget) {
        op.state = EgState::sustain;
      } else if (start < 504) {
        op.env = start + unitsOfStep[steps[p.rate[static_cast<std::size_t>(op.state)]]];
      }
      break;
  }
  if (!p.key) op.state = EgState::release;
  return false;
}

// Attenuation for this sample's output (from the envelope as it ended the last sample), then
// the envelope and phase advance; returns the phase for this sample's output. An operator
// resting at full attenuation in release with its key off has no envelope work to do.
[[gnu::always_inline]] inline std::uint32_t Chip::stepOperator(const OperatorRegisters& p, Operator& op,
                                                                    const std::uint8_t* steps,
                                                                    std::int32_t tremolo, std::int32_t& att) {
  att = std::min<std::int32_t>(511, op.env + p.attBase + (tremolo & p.amMask));
  bool edge = false;
  if (p.key || op.env != 511 || op.state != EgState::release) edge = envelopeStep(p, op, steps);
  const std::uint32_t phase = op.phase >> 9;
  if (edge) op.phase = 0;
  op.phase = (op.phase + p.inc) & phaseMask;
  return phase;
}

// The envelope and phase of one operator over `length` samples: the attenuation and the
// phase each sample's output uses. These do not depend on any operator's output, so they run
// apart from the feedback chain. The key input is constant within a block, so a key-on edge
// can only come at its first sample and each state's rules run as a loop of their own; the
// rules and their order are those of envelopeStep().
void Chip::operatorBlock(const OperatorRegisters& p, Operator& op, std::size_t length,
                             const std::uint8_t* const* steps, int maxA, const std::int32_t* tremolo,
                             std::int32_t* att, std::uint32_t* phase) {
  static constexpr std::array<std::int32_t, 4> unitsOfStep = {0, 1, 2, 4};
  const bool key = p.key;
  const bool edge = key && op.state == EgState::release;
  // Phase: the accumulator before each sample's step; a key-on edge restarts it from 0.
  {
    std::uint32_t acc = op.phase;
    const std::uint32_t inc = p.inc;
    std::size_t i = 0;
    if (edge && length > 0) {
      phase[0] = acc >> 9;
      acc = inc & phaseMask;
      i = 1;
    }
    // The accumulator is 19 bits; letting it wrap at 32 and masking the phase instead gives
    // the same top 10 bits.
    for (; i < length; ++i) {
      phase[i] = (acc >> 9) & 1023;
      acc += inc;
    }
    op.phase = acc & phaseMask;
  }

  std::int32_t env = op.env;
  EgState state = op.state;
  if (!key && env == 511 && state == EgState::release) {
    std::fill(att, att + length, 511 << 3);  // resting at full attenuation
    return;
  }
  const std::int32_t attBase = p.attBase;
  const std::int32_t amMask = p.amMask;
  const auto total = [&](std::size_t i) {
    return std::min<std::int32_t>(511, env + attBase + (tremolo[i] & amMask)) << 3;
  };
  // Rates 4-47 step only where the envelope clock's A reaches 12 - rate_hi; when the block's
  // largest A stays below that, the envelope cannot move (nor can a state end but at the
  // first sample), and the attenuation is a plain sum.
  const auto still = [maxA](int rate) { return rate == 0 || ((rate >> 2) < 12 && (rate >> 2) + maxA < 12); };
  const auto fillConstant = [&](std::size_t from) {
    const std::int32_t level = env + attBase;
    for (std::size_t k = from; k < length; ++k)
      att[k] = std::min<std::int32_t>(511, level + (tremolo[k] & amMask)) << 3;
  };
  std::size_t i = 0;
  if (edge && length > 0) {  // attack from the current level, instant at rates 60-63
    att[0] = total(0);
    if ((p.rate[0] >> 2) == 15) env = 0;
    state = EgState::attack;
    i = 1;
  }
  while (i < length) {
    if (!key && state != EgState::release) {
      // The sample in which a key-off is first seen: this state's rules, then release.
      Operator one = op;
      one.env = env;
      one.state = state;
      att[i] = total(i);
      envelopeStep(p, one, steps[i]);
      env = one.env;
      state = one.state;
      ++i;
      continue;
    }
    switch (state) {
      case EgState::attack: {
        const int rate = p.rate[0];
        const bool moves = (rate >> 2) != 15;
        if (still(rate) || !moves) {
          att[i] = total(i);
          if (env == 0) {
            state = EgState::decay;
            ++i;
            break;
          }
          fillConstant(i + 1);
          i = length;
          break;
        }
        for (; i < length; ++i) {
          att[i] = total(i);
          if (env == 0) {
            state = EgState::decay;
            ++i;
            break;
          }
          const int s = steps[i][rate];
          if (s > 0 && moves) env += (~env) >> (4 - s);
        }
        break;
      }
      case EgState::decay: {
        const int rate = p.rate[1];
        const std::int32_t target = p.sustainTarget;
        if (still(rate)) {
          att[i] = total(i);
          const std::int32_t start = env;
          if (start >= 504) env = 511;
          ++i;
          if ((start >> 4) == target) {
            state = EgState::sustain;
          } else {
            fillConstant(i);
            i = length;
          }
          break;
        }
        for (; i < length; ++i) {
          att[i] = total(i);
          const std::int32_t start = env;
          if (start >= 504) env = 511;
          if ((start >> 4) == target) {
            state = EgState::sustain;
            ++i;
            break;
          }
          if (start < 504) env = start + unitsOfStep[steps[i][rate]];
        }
        break;
      }
      default: {  // sustain with the key on, release with it off: no way out within the block
        const int rate = p.rate[static_cast<std::size_t>(state)];
        if (still(rate)) {
          att[i] = total(i);
          if (env >= 504) env = 511;
          fillConstant(i + 1);
          i = length;
          break;
        }
        for (; i < length; ++i) {
          att[i] = total(i);
          env = env >= 504 ? 511 : env + unitsOfStep[steps[i][rate]];
        }
        break;
      }
    }
  }
  op.env = env;
  op.state = state;
}

// Channels 6-8 in rhythm mode: bass drum, hi-hat + snare, tom-tom + cymbal, each voice
// doubled. The hi-hat, snare and cymbal replace their phase by one derived from the phases of
// the channel 7 modulator and the channel 8 carrier and the noise bit.
std::int32_t Chip::rhythmChannels(const std::uint8_t* steps, std::int32_t tremolo,
                                      std::uint32_t noise) {
  const Tables& t = *tables_;
  const Registers& r = registers_;
  std::int32_t att = 0;
  const std::uint32_t h = ops_[13].phase >> 9;
  const std::uint32_t tc = ops_[17].phase >> 9;
  const std::uint32_t z = noise & 1;
  const std::uint32_t x = (((h >> 2) ^ (h >> 7)) | ((h >> 3) ^ (tc >> 5)) | ((tc >> 3) ^ (tc >> 5))) & 1;
  const std::uint32_t h8 = (h >> 8) & 1;

  // Bass drum: a normal two-operator voice of which only the carrier is heard.
  const ChannelRegisters& bd = r.channel(6);
  Channel& bdOut = channels_[6];
  const std::int32_t feedback = bd.fbShift == 0 ? 0 : (bdOut.m1 + bdOut.m2) >> bd.fbShift;
  const std::uint32_t mphase = stepOperator(r.op(12), ops_[12], steps, tremolo, att);
  const std::int32_t m = waveOutput(t, r.op(12).wave, mphase + static_cast<std::uint32_t>(feedback), att);
  const std::uint32_t cphase = stepOperator(r.op(15), ops_[15], steps, tremolo, att);
  const std::uint32_t modulation = bd.additive ? 0 : static_cast<std::uint32_t>(bdOut.m1);
  std::int32_t sum = waveOutput(t, r.op(15).wave, cphase + modulation, att);
  bdOut.m2 = bdOut.m1;
  bdOut.m1 = m;

  stepOperator(r.op(13), ops_[13], steps, tremolo, att);
  const std::int32_t hh = waveOutput(t, r.op(13).wave, (x << 9) | ((x ^ z) != 0 ? 0xD0u : 0x34u), att);
  stepOperator(r.op(16), ops_[16], steps, tremolo, att);
  sum += waveOutput(t, r.op(16).wave, (h8 << 9) | ((h8 ^ z) << 8), att);
  const std::uint32_t tphase = stepOperator(r.op(14), ops_[14], steps, tremolo, att);
  const std::int32_t tom = waveOutput(t, r.op(14).wave, tphase, att);
  stepOperator(r.op(17), ops_[17], steps, tremolo, att);
  sum += waveOutput(t, r.op(17).wave, (x << 9) | 0x80u, att);
  sum += hh + tom;
  for (std::size_t c : {std::size_t{7}, std::size_t{8}}) {
    channels_[c].m2 = channels_[c].m1;
    channels_[c].m1 = c == 7 ? hh : tom;
  }
  return 2 * sum;
}

const std::uint8_t* Chip::envelopeSteps() const {
  return tables_->egStep[position_ & 1][static_cast<std::size_t>(egA_)][static_cast<std::size_t>(egLo_)].data();
}

// The end of one sample for the envelope clock, the tremolo, the noise and the sample count.
void Chip::advanceCounters() {
  const std::uint64_t n = position_;
  if ((n & 1) != 0) {
    egA_ = (egCounter_ & 8191) == 0 ? 0 : 1 + std::countr_zero(egCounter_);
    egLo_ = static_cast<int>(egCounter_ & 3);
    ++egCounter_;
  }
  if (((n + 1) & 63) == 0) tremoloPos_ = tremoloPos_ == 209 ? 0 : tremoloPos_ + 1;
  const int triangle = tremoloPos_ < 105 ? tremoloPos_ : 210 - tremoloPos_;
  tremolo_ = triangle >> (registers_.deepTremolo() ? 2 : 4);
  const std::uint32_t bit = (noise_ ^ (noise_ >> 14)) & 1;
  noise_ = (noise_ >> 1) | (bit << 22);

  ++position_;
}

// The timers over `length` samples just rendered. CSM: a timer 1 overflow keys every channel
// on for the next sample (blocks are one sample long while CSM is on or a pulse is running).
void Chip::advanceTimers(std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) registers_.advanceTimers();
}

// After every 1024th sample the vibrato moves on and every operator using it changes pitch.
void Chip::advanceVibrato() {
  if ((position_ & 1023) != 0) return;
  registers_.advanceVibrato();
}

std::int16_t Chip::generateOne() {
  std::int16_t sample = 0;
  generateBlock(std::span<std::int16_t>(&sample, 1));
  return sample;
}

// Up to blockSize samples in which nothing but the sample clock changes. The per-sample global
// values are worked out first; then every operator's envelope and phase over the block; then
// the nine modulators sample by sample side by side (their feedback chains are independent, so
// the processor overlaps them); then the carriers, which only need the modulator outputs.
void Chip::generateBlock(std::span<std::int16_t> out) {
  const std::size_t length = out.size();
  std::array<const std::uint8_t*, blockSize> steps;
  std::array<std::int32_t, blockSize> tremolo;
  const std::uint32_t noise = noise_;
  int maxA = 0;  // the largest A any odd sample of the block uses
  for (std::size_t i = 0; i < length; ++i) {
    if ((position_ & 1) != 0) maxA = std::max(maxA, egA_);
    steps[i] = envelopeSteps();
    tremolo[i] = tremolo_;
    advanceCounters();
  }
  const std::size_t channels = registers_.rhythm() ? 6 : 9;
  // Per channel: [0] modulator, [1] carrier.
  std::array<std::array<std::array<std::int32_t, blockSize>, 2>, 9> att;
  std::array<std::array<std::array<std::uint32_t, blockSize>, 2>, 9> phase;
  for (std::size_t c = 0; c < channels; ++c) {
    const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)));
    operatorBlock(registers_.op(mod), ops_[mod], length, steps.data(), maxA, tremolo.data(),
                  att[c][0].data(), phase[c][0].data());
    operatorBlock(registers_.op(mod + 3), ops_[mod + 3], length, steps.data(), maxA, tremolo.data(),
                  att[c][1].data(), phase[c][1].data());
  }

  // Modulator outputs: m[c][i + 2] is channel c's output of sample i; [0], [1] the two before.
  // Without feedback a modulator's samples are independent of each other; with it, the
  // channels with feedback run side by side so that their chains overlap.
  const Tables& t = *tables_;
  std::array<std::array<std::int32_t, blockSize + 2>, 9> m;
  std::array<std::size_t, 9> looped{};
  std::size_t loops = 0;
  for (std::size_t c = 0; c < channels; ++c) {
    m[c][0] = channels_[c].m2;
    m[c][1] = channels_[c].m1;
    const std::uint16_t* wave = registers_.op(modulatorSlot(static_cast<int>(c))).wave;
    if (registers_.channel(c).fbShift != 0) {
      looped[loops++] = c;
      continue;
    }
    const std::int32_t* matt = att[c][0].data();
    const std::uint32_t* mphase = phase[c][0].data();
    std::int32_t* mc = m[c].data() + 2;
    for (std::size_t i = 0; i < length; ++i) mc[i] = waveLevel(t, wave, mphase[i], matt[i]);
  }
  std::array<std::uint32_t, 9> shift{};
  std::array<const std::uint16_t*, 9> wave{};
  for (std::size_t k = 0; k < loops; ++k) {
    shift[k] = registers_.channel(looped[k]).fbShift;
    wave[k] = registers_.op(modulatorSlot(static_cast<int>(looped[k]))).wave;
  }
  for (std::size_t i = 0; i < length; ++i) {
    for (std::size_t k = 0; k < loops; ++k) {
      std::int32_t* mc = m[looped[k]].data();
      const std::int32_t feedback = (mc[i + 1] + mc[i]) >> shift[k];
      mc[i + 2] = waveLevel(t, wave[k], phase[looped[k]][0][i] + static_cast<std::uint32_t>(feedback),
                            att[looped[k]][0][i]);
    }
  }

  // Carriers: modulated by (FM) or summed with (additive) the modulator one sample back.
  std::array<std::int32_t, blockSize> sum;
  std::fill(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(length), 0);
  for (std::size_t c = 0; c < channels; ++c) {
    const std::uint16_t* cwave = registers_.op(modulatorSlot(static_cast<int>(c)) + 3).wave;
    const std::int32_t* mc = m[c].data() + 1;
    const std::int32_t* catt = att[c][1].data();
    const std::uint32_t* cphase = phase[c][1].data();
    if (registers_.channel(c).additive) {
      for (std::size_t i = 0; i < length; ++i) sum[i] += mc[i] + waveLevel(t, cwave, cphase[i], catt[i]);
    } else {
      for (std::size_t i = 0; i < length; ++i)
        sum[i] += waveLevel(t, cwave, cphase[i] + static_cast<std::uint32_t>(mc[i]), catt[i]);
    }
    channels_[c].m1 = m[c][length + 1];
    channels_[c].m2 = m[c][length];
  }
  if (registers_.rhythm()) sum[0] += rhythmChannels(steps[0], tremolo[0], noise);  // blocks of one sample
  advanceTimers(length);
  advanceVibrato();
  for (std::size_t i = 0; i < length; ++i) {
    const std::int32_t v = std::clamp<std::int32_t>(sum[i], -32768, 32767);
    out[i] = static_cast<std::int16_t>(dac_ ? dacValue(v) : v);
  }
}

void Chip::generate(std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // Rhythm mode and CSM key pulses go sample by sample.
    const std::size_t toVibrato = 1024 - static_cast<std::size_t>(position_ & 1023);
    const bool oneByOne = registers_.rhythm() || registers_.csm() || registers_.csmPulse();
    const std::size_t most = oneByOne ? 1 : blockSize;
    const std::size_t length = std::min({out.size() - done, most, toVibrato});
    generateBlock(out.subspan(done, length));
    done += length;
  }
}

}  // namespace bravik::opl2
