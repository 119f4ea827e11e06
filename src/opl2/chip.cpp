#include "opl2/chip.h"

#include <algorithm>
#include <bit>

#include "opl2/envelope_run.h"
#include "opl2/silent_channel.h"

namespace bravik::opl2 {

namespace {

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

// What the floating-point DAC makes of a 16-bit value: |v| < 512 exact, each further octave
// loses one more low bit (up to 6 for 16384-32767), rounding down.
std::int32_t dacValue(std::int32_t v) {
  const std::uint32_t magnitude = static_cast<std::uint32_t>(v < 0 ? ~v : v);  // 0..32767
  const int shift = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 9);
  return (v >> shift) * (1 << shift);
}

// The chip's own envelope step and waveform output for the rules it shares with its model.
struct ChipRules {
  static bool envelopeStep(const OperatorRegisters& p, sample::Operator& op, const std::uint8_t* steps) {
    return block::envelopeStep(p, op, steps);
  }
  static std::int32_t waveOutput(const Tables& t, const std::uint16_t* wave, std::uint32_t p, std::int32_t att) {
    return waveLevel(t, wave, p, att << 3);
  }
};

// The phase each sample's output uses over `length` samples: the accumulator before the
// sample's step; a key-on edge restarts it from 0 after the first sample.
void phaseBlock(const OperatorRegisters& p, sample::Operator& op, std::size_t length, std::uint32_t* phase) {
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
}

// The envelope of one operator over a block: the attenuation of each sample into att, or,
// for an operator silent through the block, full attenuation (any 384 or more gives the same
// bare sign) while its envelope moves on unseen.
void envelopeBlock(const OperatorRegisters& p, sample::Operator& op, std::size_t length,
                   const block::EnvelopeSchedule& schedule, std::int32_t tremolo0, std::int32_t tremolo,
                   std::int32_t* att) {
  if (block::silentThroughBlock(p, op)) {
    std::fill(att, att + length, 511 << 3);
    if (block::resting(p, op)) return;
    block::EnvelopeRun<false> run(p, op, length, schedule.steps.data(), schedule.maxA, tremolo0, tremolo, att);
    run.run();
    op.env = run.env();
    op.state = run.state();
    return;
  }
  block::EnvelopeRun<true> run(p, op, length, schedule.steps.data(), schedule.maxA, tremolo0, tremolo, att);
  run.run();
  op.env = run.env();
  op.state = run.state();
}

}  // namespace

void Chip::reset() {
  const bool dac = dac_;  // a property of the card, not of the chip's state
  *this = Chip();
  dac_ = dac;
}

// ---------------------------------------------------------------------------------------
// The sample loop

std::int16_t Chip::generateOne() {
  std::int16_t sample = 0;
  renderBlock(std::span<std::int16_t>(&sample, 1));
  return sample;
}

void Chip::generate(std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t length = blockLength(out.size() - done);
    renderBlock(out.subspan(done, length));
    done += length;
  }
}

// Blocks end where the vibrato moves on; while anything is heard, also where the tremolo
// does. Rhythm mode and CSM key pulses go sample by sample.
std::size_t Chip::blockLength(std::size_t most) const {
  if (registers_.rhythm() || registers_.csm() || registers_.csmPulse()) return 1;
  const std::uint64_t position = clocks_.position;
  std::size_t length = block::maxLength - static_cast<std::size_t>(position & (block::maxLength - 1));
  if (!quiet())
    length = std::min(length, block::tremoloPeriod - static_cast<std::size_t>(position & (block::tremoloPeriod - 1)));
  return std::min(length, most);
}

// Whether every operator stays silent through the coming block, whatever its length.
bool Chip::quiet() const {
  for (std::size_t slot = 0; slot < ops_.size(); ++slot)
    if (!block::silentThroughBlock(registers_.op(slot), ops_[slot])) return false;
  return true;
}

// One block in which nothing but the sample clock changes. Channels whose operators are both
// silent add only the signs of their waveforms, worked out where they change. Of the others,
// every operator's envelope and phase over the block come first; then the modulators sample
// by sample side by side (their feedback chains are independent, so the processor overlaps
// them); then the carriers, which only need the modulator outputs.
void Chip::renderBlock(std::span<std::int16_t> out) {
  const Tables& t = *tables_;
  const std::size_t length = out.size();
  const bool rhythm = registers_.rhythm();
  const std::size_t channels = rhythm ? 6 : 9;
  const bool deep = registers_.deepTremolo();
  const std::int32_t tremolo0 = clocks_.tremolo;
  const std::int32_t tremolo = clocks_.tremoloAfterFirst(deep);

  block::EnvelopeSchedule schedule;
  bool scheduled = false;
  const auto steps = [&]() -> const block::EnvelopeSchedule& {
    if (!scheduled) schedule.build(t, clocks_.position, length);
    scheduled = true;
    return schedule;
  };

  // The silent channels, and which channels are heard.
  std::array<std::int32_t, block::maxLength + 1> diff;
  std::fill(diff.begin(), diff.begin() + static_cast<std::ptrdiff_t>(length + 1), 0);
  std::array<std::size_t, 9> heard{};
  std::size_t heardCount = 0;
  for (std::size_t c = 0; c < channels; ++c) {
    const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)));
    const OperatorRegisters& mp = registers_.op(mod);
    const OperatorRegisters& cp = registers_.op(mod + 3);
    if (!block::silentThroughBlock(mp, ops_[mod]) || !block::silentThroughBlock(cp, ops_[mod + 3])) {
      heard[heardCount++] = c;
      continue;
    }
    const auto sign = [&t](const OperatorRegisters& p, const sample::Operator& op) {
      return block::SignOperator{op.phase, p.inc, p.wave, p.wave == t.wave[0].data()};
    };
    const ChannelRegisters& ch = registers_.channel(c);
    block::silentChannel(sign(mp, ops_[mod]), sign(cp, ops_[mod + 3]), ch.fbShift, ch.additive, channels_[c],
                         length, diff.data());
    for (std::size_t slot : {mod, mod + 3}) {
      const OperatorRegisters& p = registers_.op(slot);
      sample::Operator& op = ops_[slot];
      op.phase = static_cast<std::uint32_t>((op.phase + static_cast<std::uint64_t>(p.inc) * length) & sample::phaseMask);
      if (block::resting(p, op)) continue;
      block::EnvelopeRun<false> run(p, op, length, steps().steps.data(), steps().maxA, tremolo0, tremolo, nullptr);
      run.run();
      op.env = run.env();
      op.state = run.state();
    }
  }

  // The heard channels: blocks are at most a tremolo period long then.
  std::array<std::int32_t, block::tremoloPeriod> sum{};
  if (heardCount > 0) {
    // Per heard channel: [0] modulator, [1] carrier.
    std::array<std::array<std::array<std::int32_t, block::tremoloPeriod>, 2>, 9> att;
    std::array<std::array<std::array<std::uint32_t, block::tremoloPeriod>, 2>, 9> phase;
    for (std::size_t k = 0; k < heardCount; ++k) {
      const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(heard[k])));
      for (std::size_t o = 0; o < 2; ++o) {
        const std::size_t slot = mod + 3 * o;
        phaseBlock(registers_.op(slot), ops_[slot], length, phase[k][o].data());
        envelopeBlock(registers_.op(slot), ops_[slot], length, steps(), tremolo0, tremolo, att[k][o].data());
      }
    }

    // Modulator outputs: m[k][i + 2] is heard channel k's output of sample i; [0], [1] the two
    // before. Without feedback a modulator's samples are independent of each other; with it,
    // the channels with feedback run side by side so that their chains overlap.
    std::array<std::array<std::int32_t, block::tremoloPeriod + 2>, 9> m;
    std::array<std::size_t, 9> looped{};
    std::size_t loops = 0;
    for (std::size_t k = 0; k < heardCount; ++k) {
      const std::size_t c = heard[k];
      m[k][0] = channels_[c].m2;
      m[k][1] = channels_[c].m1;
      const std::uint16_t* wave = registers_.op(modulatorSlot(static_cast<int>(c))).wave;
      if (registers_.channel(c).fbShift != 0) {
        looped[loops++] = k;
        continue;
      }
      const std::int32_t* matt = att[k][0].data();
      const std::uint32_t* mphase = phase[k][0].data();
      std::int32_t* mc = m[k].data() + 2;
      for (std::size_t i = 0; i < length; ++i) mc[i] = waveLevel(t, wave, mphase[i], matt[i]);
    }
    std::array<std::uint32_t, 9> shift{};
    std::array<const std::uint16_t*, 9> wave{};
    for (std::size_t j = 0; j < loops; ++j) {
      const std::size_t c = heard[looped[j]];
      shift[j] = registers_.channel(c).fbShift;
      wave[j] = registers_.op(modulatorSlot(static_cast<int>(c))).wave;
    }
    for (std::size_t i = 0; i < length; ++i) {
      for (std::size_t j = 0; j < loops; ++j) {
        const std::size_t k = looped[j];
        std::int32_t* mc = m[k].data();
        const std::int32_t feedback = (mc[i + 1] + mc[i]) >> shift[j];
        mc[i + 2] = waveLevel(t, wave[j], phase[k][0][i] + static_cast<std::uint32_t>(feedback), att[k][0][i]);
      }
    }

    // Carriers: modulated by (FM) or summed with (additive) the modulator one sample back.
    for (std::size_t k = 0; k < heardCount; ++k) {
      const std::size_t c = heard[k];
      const std::uint16_t* cwave = registers_.op(modulatorSlot(static_cast<int>(c)) + 3).wave;
      const std::int32_t* mc = m[k].data() + 1;
      const std::int32_t* catt = att[k][1].data();
      const std::uint32_t* cphase = phase[k][1].data();
      if (registers_.channel(c).additive) {
        for (std::size_t i = 0; i < length; ++i) sum[i] += mc[i] + waveLevel(t, cwave, cphase[i], catt[i]);
      } else {
        for (std::size_t i = 0; i < length; ++i)
          sum[i] += waveLevel(t, cwave, cphase[i] + static_cast<std::uint32_t>(mc[i]), catt[i]);
      }
      channels_[c].m1 = m[k][length + 1];
      channels_[c].m2 = m[k][length];
    }
  }
  if (rhythm)  // blocks of one sample
    sum[0] += sample::rhythmChannels<ChipRules>(t, registers_, ops_, channels_,
                                                block::envelopeSteps(t, clocks_.position), tremolo0, clocks_.noise);

  std::int32_t silent = 0;
  for (std::size_t i = 0; i < length; ++i) {
    silent += diff[i];
    const std::int32_t heardSum = heardCount > 0 || rhythm ? sum[i] : 0;
    const std::int32_t v = std::clamp<std::int32_t>(heardSum + silent, -32768, 32767);
    out[i] = static_cast<std::int16_t>(dac_ ? dacValue(v) : v);
  }
  advanceTime(length);
}

// The end of a block for the chip-wide clocks, the timers and the vibrato. CSM: a timer 1
// overflow keys every channel on for the next sample (blocks are one sample long while CSM is
// on or a pulse is running).
void Chip::advanceTime(std::size_t length) {
  clocks_.advance(length, registers_.deepTremolo());
  if (registers_.csm() || registers_.csmPulse()) {
    for (std::size_t i = 0; i < length; ++i) registers_.advanceTimers();
  } else {
    registers_.advanceTimersBy(length);
  }
  if ((clocks_.position & 1023) == 0) registers_.advanceVibrato();
}

}  // namespace bravik::opl2
