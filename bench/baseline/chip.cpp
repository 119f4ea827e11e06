// FROZEN YARDSTICK for bench/opl2_chip.cpp only: the chip's sample loop as it was before
// the work on skipping silence, kept unchanged so that every benchmark run measures today's
// chip against it. Not shipped, not tested, never to be improved; it renders with the live
// register file and tables of src/opl2, and the waveform tables of its day (tables.h).
#include "baseline/chip.h"

#include <algorithm>
#include <bit>

namespace bravik::opl2::baseline {

namespace {

// Level to amplitude through the exponent ROM: one's complement for the negative half, exact
// 0 for the silent quarters of waveforms 1 and 3. Any attenuation of 384 or more shifts the
// magnitude (at most 4084) out entirely and leaves only the sign; the level stays below 8192,
// so the shift is always less than 32.
[[gnu::always_inline]] inline std::int32_t waveLevel(const WaveTables& t, const std::uint16_t* wave,
                                                     std::uint32_t p, std::int32_t att8) {
  const std::uint16_t e = wave[p & 1023];
  const std::int32_t negative = -static_cast<std::int32_t>(e >> 15);
  return t.magnitude[static_cast<std::size_t>((e & 0x7FFF) + att8)] ^ negative;
}

// What the floating-point DAC makes of a 16-bit value: |v| < 512 exact, each further octave
// loses one more low bit (up to 6 for 16384-32767), rounding down.
std::int32_t dacValue(std::int32_t v) {
  const std::uint32_t magnitude = static_cast<std::uint32_t>(v < 0 ? ~v : v);  // 0..32767
  const int shift = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 9);
  return (v >> shift) * (1 << shift);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The sample loop

namespace {

constexpr std::array<std::int32_t, 4> unitsOfStep = {0, 1, 2, 4};

// One sample of the envelope generator; returns true on a key-on edge (the phase resets).
// The attack, the decay/sustain pair and the release are taken apart so that the common
// paths test little; the rules and their order are the chip's (docs/opl2.md).
[[gnu::always_inline]] inline bool envelopeStep(const OperatorRegisters& p, sample::Operator& op,
                                                const std::uint8_t* steps) {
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

// The chip's own envelope step and waveform output for the rules it shares with its model.
struct ChipRules {
  static bool envelopeStep(const OperatorRegisters& p, sample::Operator& op, const std::uint8_t* steps) {
    return baseline::envelopeStep(p, op, steps);
  }
  static std::int32_t waveOutput(const Tables&, const OperatorRegisters& r, std::uint32_t p, std::int32_t att) {
    const WaveTables& t = waveTables();
    return waveLevel(t, t.wave[r.waveform].data(), p, att << 3);
  }
};

// The envelope of one operator over a block, from its state at the block's start: the
// attenuation each sample's output uses. The key input is constant within a block, so a
// key-on edge can only come at its first sample, and each state's rules run as a loop of
// their own until the state changes; the rules and their order are those of envelopeStep().
class EnvelopeRun {
 public:
  EnvelopeRun(const OperatorRegisters& p, const sample::Operator& op, std::size_t length,
              const std::uint8_t* const* steps, int maxA, const std::int32_t* tremolo, std::int32_t* att)
      : p_(p),
        length_(length),
        steps_(steps),
        maxA_(maxA),
        tremolo_(tremolo),
        att_(att),
        env_(op.env),
        state_(op.state) {}

  void run() {
    std::size_t i = 0;
    if (p_.key && state_ == EgState::release && length_ > 0) i = keyOnEdge();
    while (i < length_) {
      if (!p_.key && state_ != EgState::release) {
        i = keyOff(i);
        continue;
      }
      switch (state_) {
        case EgState::attack: i = attack(i); break;
        case EgState::decay: i = decay(i); break;
        default: i = hold(i); break;
      }
    }
  }
  std::int32_t env() const { return env_; }
  EgState state() const { return state_; }

 private:
  std::int32_t total(std::size_t i) const {
    return std::min<std::int32_t>(511, env_ + p_.attBase + (tremolo_[i] & p_.amMask)) << 3;
  }
  // Rates 4-47 step only where the envelope clock's A reaches 12 - rate_hi; when the block's
  // largest A stays below that, the envelope cannot move (nor can a state end but at the
  // first sample), and the attenuation is a plain sum.
  bool still(int rate) const { return rate == 0 || ((rate >> 2) < 12 && (rate >> 2) + maxA_ < 12); }
  // The rest of the block at the level the envelope holds.
  std::size_t fillConstant(std::size_t from) const {
    const std::int32_t level = env_ + p_.attBase;
    for (std::size_t k = from; k < length_; ++k)
      att_[k] = std::min<std::int32_t>(511, level + (tremolo_[k] & p_.amMask)) << 3;
    return length_;
  }

  // Attack from the current level, instant at rates 60-63.
  std::size_t keyOnEdge() {
    att_[0] = total(0);
    if ((p_.rate[0] >> 2) == 15) env_ = 0;
    state_ = EgState::attack;
    return 1;
  }

  // The sample in which a key-off is first seen: this state's rules, then release.
  std::size_t keyOff(std::size_t i) {
    sample::Operator one{0, env_, state_};
    att_[i] = total(i);
    envelopeStep(p_, one, steps_[i]);
    env_ = one.env;
    state_ = one.state;
    return i + 1;
  }

  // Each state's loop ends when the state does, or at once when its rate cannot step
  // within the block (the rest then holds the level).
  std::size_t attack(std::size_t i) {
    const int rate = p_.rate[0];
    const bool moves = !still(rate) && (rate >> 2) != 15;
    for (; i < length_; ++i) {
      att_[i] = total(i);
      if (env_ == 0) {
        state_ = EgState::decay;
        return i + 1;
      }
      if (!moves) return fillConstant(i + 1);
      const int s = steps_[i][rate];
      if (s > 0) env_ += (~env_) >> (4 - s);
    }
    return i;
  }

  std::size_t decay(std::size_t i) {
    const int rate = p_.rate[1];
    const bool moves = !still(rate);
    for (; i < length_; ++i) {
      att_[i] = total(i);
      const std::int32_t start = env_;
      if (start >= 504) env_ = 511;
      if ((start >> 4) == p_.sustainTarget) {
        state_ = EgState::sustain;
        return i + 1;
      }
      if (!moves) return fillConstant(i + 1);
      if (start < 504) env_ = start + unitsOfStep[steps_[i][rate]];
    }
    return i;
  }

  // Sustain with the key on, release with it off: no way out within the block.
  std::size_t hold(std::size_t i) {
    const int rate = p_.rate[static_cast<std::size_t>(state_)];
    const bool moves = !still(rate);
    for (; i < length_; ++i) {
      att_[i] = total(i);
      env_ = env_ >= 504 ? 511 : env_ + unitsOfStep[steps_[i][rate]];
      if (!moves) return fillConstant(i + 1);
    }
    return i;
  }

  const OperatorRegisters& p_;
  std::size_t length_;
  const std::uint8_t* const* steps_;
  int maxA_;
  const std::int32_t* tremolo_;
  std::int32_t* att_;
  std::int32_t env_;
  EgState state_;
};

// The envelope and phase of one operator over `length` samples: the attenuation and the
// phase each sample's output uses. These do not depend on any operator's output, so they run
// apart from the feedback chain.
void operatorBlock(const OperatorRegisters& p, sample::Operator& op, std::size_t length,
                   const std::uint8_t* const* steps, int maxA, const std::int32_t* tremolo, std::int32_t* att,
                   std::uint32_t* phase) {
  // Phase: the accumulator before each sample's step; a key-on edge restarts it from 0.
  std::uint32_t acc = op.phase;
  const std::uint32_t inc = p.inc;
  std::size_t i = 0;
  if (p.key && op.state == EgState::release && length > 0) {
    phase[0] = acc >> 9;
    acc = inc & sample::phaseMask;
    i = 1;
  }
  // The accumulator is 19 bits; letting it wrap at 32 and masking the phase instead gives
  // the same top 10 bits.
  for (; i < length; ++i) {
    phase[i] = (acc >> 9) & 1023;
    acc += inc;
  }
  op.phase = acc & sample::phaseMask;

  if (!p.key && op.env == 511 && op.state == EgState::release) {
    std::fill(att, att + length, 511 << 3);  // resting at full attenuation
    return;
  }
  EnvelopeRun envelope(p, op, length, steps, maxA, tremolo, att);
  envelope.run();
  op.env = envelope.env();
  op.state = envelope.state();
}

}  // namespace

// The timers over `length` samples just rendered. CSM: a timer 1 overflow keys every channel
// on for the next sample (blocks are one sample long while CSM is on or a pulse is running).
void Chip::advanceTimers(std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) registers_.advanceTimers();
}

// After every 1024th sample the vibrato moves on and every operator using it changes pitch.
void Chip::advanceVibrato() {
  if ((counters_.position & 1023) != 0) return;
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
  const std::uint32_t noise = counters_.noise;
  int maxA = 0;  // the largest A any odd sample of the block uses
  for (std::size_t i = 0; i < length; ++i) {
    if ((counters_.position & 1) != 0) maxA = std::max(maxA, counters_.egA);
    steps[i] = counters_.envelopeSteps(*tables_);
    tremolo[i] = counters_.tremolo;
    counters_.advance(registers_.deepTremolo());
  }
  const std::size_t channels = registers_.rhythm() ? 6 : 9;
  // Per channel: [0] modulator, [1] carrier.
  std::array<std::array<std::array<std::int32_t, blockSize>, 2>, 9> att;
  std::array<std::array<std::array<std::uint32_t, blockSize>, 2>, 9> phase;
  for (std::size_t c = 0; c < channels; ++c) {
    const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)));
    operatorBlock(registers_.op(mod), ops_[mod], length, steps.data(), maxA, tremolo.data(), att[c][0].data(),
                  phase[c][0].data());
    operatorBlock(registers_.op(mod + 3), ops_[mod + 3], length, steps.data(), maxA, tremolo.data(),
                  att[c][1].data(), phase[c][1].data());
  }

  // Modulator outputs: m[c][i + 2] is channel c's output of sample i; [0], [1] the two before.
  // Without feedback a modulator's samples are independent of each other; with it, the
  // channels with feedback run side by side so that their chains overlap.
  const Tables& t = *tables_;
  const WaveTables& w = *waves_;
  std::array<std::array<std::int32_t, blockSize + 2>, 9> m;
  std::array<std::size_t, 9> looped{};
  std::size_t loops = 0;
  for (std::size_t c = 0; c < channels; ++c) {
    m[c][0] = channels_[c].m2;
    m[c][1] = channels_[c].m1;
    const std::uint16_t* wave = w.wave[registers_.op(modulatorSlot(static_cast<int>(c))).waveform].data();
    if (registers_.channel(c).fbShift != 0) {
      looped[loops++] = c;
      continue;
    }
    const std::int32_t* matt = att[c][0].data();
    const std::uint32_t* mphase = phase[c][0].data();
    std::int32_t* mc = m[c].data() + 2;
    for (std::size_t i = 0; i < length; ++i) mc[i] = waveLevel(w, wave, mphase[i], matt[i]);
  }
  std::array<std::uint32_t, 9> shift{};
  std::array<const std::uint16_t*, 9> wave{};
  for (std::size_t k = 0; k < loops; ++k) {
    shift[k] = registers_.channel(looped[k]).fbShift;
    wave[k] = w.wave[registers_.op(modulatorSlot(static_cast<int>(looped[k]))).waveform].data();
  }
  for (std::size_t i = 0; i < length; ++i) {
    for (std::size_t k = 0; k < loops; ++k) {
      std::int32_t* mc = m[looped[k]].data();
      const std::int32_t feedback = (mc[i + 1] + mc[i]) >> shift[k];
      mc[i + 2] = waveLevel(w, wave[k], phase[looped[k]][0][i] + static_cast<std::uint32_t>(feedback),
                            att[looped[k]][0][i]);
    }
  }

  // Carriers: modulated by (FM) or summed with (additive) the modulator one sample back.
  std::array<std::int32_t, blockSize> sum;
  std::fill(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(length), 0);
  for (std::size_t c = 0; c < channels; ++c) {
    const std::uint16_t* cwave = w.wave[registers_.op(modulatorSlot(static_cast<int>(c)) + 3).waveform].data();
    const std::int32_t* mc = m[c].data() + 1;
    const std::int32_t* catt = att[c][1].data();
    const std::uint32_t* cphase = phase[c][1].data();
    if (registers_.channel(c).additive) {
      for (std::size_t i = 0; i < length; ++i) sum[i] += mc[i] + waveLevel(w, cwave, cphase[i], catt[i]);
    } else {
      for (std::size_t i = 0; i < length; ++i)
        sum[i] += waveLevel(w, cwave, cphase[i] + static_cast<std::uint32_t>(mc[i]), catt[i]);
    }
    channels_[c].m1 = m[c][length + 1];
    channels_[c].m2 = m[c][length];
  }
  if (registers_.rhythm())  // blocks of one sample
    sum[0] += sample::rhythmChannels<ChipRules>(t, registers_, ops_, channels_, steps[0], tremolo[0], noise);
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
    const std::size_t toVibrato = 1024 - static_cast<std::size_t>(counters_.position & 1023);
    const bool oneByOne = registers_.rhythm() || registers_.csm() || registers_.csmPulse();
    const std::size_t most = oneByOne ? 1 : blockSize;
    const std::size_t length = std::min({out.size() - done, most, toVibrato});
    generateBlock(out.subspan(done, length));
    done += length;
  }
}

}  // namespace bravik::opl2::baseline
