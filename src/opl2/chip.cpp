#include "opl2/chip.h"

#include <algorithm>
#include <bit>

#include "opl2/envelope_run.h"
#include "opl2/heard_voices.h"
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

// The envelope of one operator over a block, and the attenuation of each sample's output
// into att; for an operator silent through the block, full attenuation (any 384 or more gives
// the same bare sign) while its envelope moves on unseen.
void envelopeBlock(const OperatorRegisters& p, sample::Operator& op, std::size_t length,
                   const block::EnvelopeClock& clock, std::int32_t tremolo0, std::int32_t tremolo,
                   block::Attenuation& att) {
  const bool silent = block::silentThroughBlock(p, op);
  if (silent) {
    att.from(0, 511 << 3);
    att.finish(length);
  }
  if (block::resting(p, op)) return;
  block::EnvelopeRun run(p, op, length, clock, tremolo0, tremolo, silent ? nullptr : &att);
  run.run();
  op.env = run.env();
  op.state = run.state();
}

}  // namespace

// The heard channels of a block: every operator's envelope over the block first (into att,
// times 8), then the channels side by side. A key-on edge can only come at the block's first
// sample; the phase restarts after it.
void Chip::renderHeard(const std::size_t* heard, std::size_t count, const block::EnvelopeClock& clock,
                       std::int32_t tremolo0, std::int32_t tremolo, std::int32_t* sum, std::size_t length) {
  const Tables& t = *tables_;
  std::array<std::array<std::int32_t, block::tremoloPeriod>, 18> att;
  std::array<block::Voice, 9> voices;
  std::array<bool, 18> edge{};
  bool anyEdge = false;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t c = heard[k];
    const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)));
    const std::array<std::size_t, 2> slots = {mod, mod + 3};
    std::array<block::Attenuation, 2> a = {block::Attenuation(att[2 * k].data()),
                                           block::Attenuation(att[2 * k + 1].data())};
    for (std::size_t o = 0; o < 2; ++o) {
      const OperatorRegisters& p = registers_.op(slots[o]);
      sample::Operator& op = ops_[slots[o]];
      edge[2 * k + o] = p.key && op.state == EgState::release;
      anyEdge = anyEdge || edge[2 * k + o];
      envelopeBlock(p, op, length, clock, tremolo0, tremolo, a[o]);
    }
    const OperatorRegisters& mp = registers_.op(mod);
    const OperatorRegisters& cp = registers_.op(mod + 3);
    const ChannelRegisters& ch = registers_.channel(c);
    voices[k] = {ops_[mod].phase, ops_[mod + 3].phase, mp.inc, cp.inc, channels_[c].m1, channels_[c].m2,
                 ch.fbShift, ch.fbShift == 0 ? 0 : -1, ch.additive ? 0 : -1, ch.additive ? -1 : 0,
                 t.signedWave[mp.waveform].data(), t.signedWave[cp.waveform].data(), a[0].array(), a[1].array(),
                 t.signedLevel.data() + a[0].value(), t.signedLevel.data() + a[1].value(),
                 a[0].constant() && a[1].constant(), k};
  }
  std::size_t from = 0;
  if (anyEdge) {
    block::heardVoices(voices.data(), count, t.signedLevel.data(), sum, 0, 1);
    for (std::size_t v = 0; v < count; ++v) {
      block::Voice& x = voices[v];
      if (edge[2 * x.channel]) x.modPhase = x.modInc;
      if (edge[2 * x.channel + 1]) x.carPhase = x.carInc;
    }
    from = 1;
  }
  block::heardVoices(voices.data(), count, t.signedLevel.data(), sum, from, length);
  for (std::size_t v = 0; v < count; ++v) {
    const block::Voice& x = voices[v];
    const std::size_t c = heard[x.channel];
    const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)));
    ops_[mod].phase = x.modPhase & sample::phaseMask;
    ops_[mod + 3].phase = x.carPhase & sample::phaseMask;
    channels_[c].m1 = x.m1;
    channels_[c].m2 = x.m2;
  }
}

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

  const block::EnvelopeClock clock(t, clocks_.position);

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
      block::EnvelopeRun run(p, op, length, clock, tremolo0, tremolo, nullptr);
      run.run();
      op.env = run.env();
      op.state = run.state();
    }
  }

  // The heard channels: blocks are at most a tremolo period long then.
  std::array<std::int32_t, block::tremoloPeriod> sum{};
  if (heardCount > 0) renderHeard(heard.data(), heardCount, clock, tremolo0, tremolo, sum.data(), length);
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
