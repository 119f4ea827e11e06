#include "opl2/chip.h"

#include <algorithm>

#include "opl2/chip_rules.h"
#include "opl2/envelope_run.h"
#include "opl2/heard_voices.h"
#include "opl2/silent_channel.h"

namespace bravik::opl2 {

namespace {

// The tremolo through a span: its first sample adds what the sample before worked out (with
// the depth in force then); from the second on it steps every 64 samples of the sample clock.
struct TremoloSpan {
  std::int32_t first;
  std::size_t firstStep;  // the first sample at which the tremolo has stepped
  int position;           // in force from the second sample up to firstStep
  bool deep;
  std::size_t length;

  std::size_t stretches() const { return firstStep >= length ? 1 : 1 + (length - firstStep + 63) / 64; }
  // Stretch k: [start(k), start(k + 1)), the first from sample 0 (whose own value is `first`).
  std::size_t start(std::size_t k) const { return k == 0 ? 0 : std::min(length, firstStep + 64 * (k - 1)); }
  std::int32_t value(std::size_t k) const {
    return block::tremoloAt(static_cast<int>((static_cast<std::size_t>(position) + k) % 210), deep);
  }
};

// The envelope of one operator over a span, and the attenuation of each sample's output into
// att; for an operator silent through it, full attenuation (any 384 or more gives the same
// bare sign) while its envelope moves on unseen. An operator with tremolo goes a stretch of
// the tremolo at a time.
void envelopeSpan(const Tables& t, const OperatorRegisters& p, sample::Operator& op, std::uint64_t position,
                  const TremoloSpan& tremolo, block::Attenuation& att) {
  const std::size_t length = tremolo.length;
  const bool silent = block::silentThroughBlock(p, op);
  if (silent) att.from(0, 511 << 3);
  if (block::resting(p, op)) return;
  const bool stretched = p.amMask != 0 && !silent;
  const std::size_t stretches = stretched ? tremolo.stretches() : 1;
  const block::EnvelopeClock clock(t, position);
  if (block::heldThroughBlock(p, op, clock, length)) {
    if (silent) return;
    const auto level = [&](std::int32_t trem) {
      return std::min<std::int32_t>(511, op.env + p.attBase + (trem & p.amMask)) << 3;
    };
    att.from(0, level(tremolo.first));
    for (std::size_t k = 0; k < stretches; ++k)
      att.from(std::max<std::size_t>(1, tremolo.start(k)), level(tremolo.value(k)));
    att.finish(length);
    return;
  }
  for (std::size_t k = 0; k < stretches; ++k) {
    const std::size_t from = tremolo.start(k);
    const std::size_t to = k + 1 < stretches ? tremolo.start(k + 1) : length;
    const block::EnvelopeClock stretch(t, position + from);
    block::EnvelopeRun run(p, op, to - from, stretch, k == 0 ? tremolo.first : tremolo.value(k), tremolo.value(k),
                           silent ? nullptr : &att, from);
    run.run();
    op.env = run.env();
    op.state = run.state();
  }
  att.finish(length);
}

}  // namespace

// The DAC is a property of the card, not of the chip's state; the scratch holds nothing
// between spans.
void Chip::reset() {
  registers_ = Registers();
  ops_ = {};
  channels_ = {};
  clocks_ = {};
  address_ = 0;
}

// ---------------------------------------------------------------------------------------
// The sample loop

std::int16_t Chip::generateOne() { return renderOne(); }

void Chip::generate(std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t length = spanLength(out.size() - done);
    if (length == 1) out[done] = renderOne();
    else renderSpan(out.subspan(done, length));
    done += length;
  }
}

// One sample by the one-sample rules, every operator in turn: what follows each register
// write (the card's writes come a sample apart), and all of rhythm mode and CSM.
std::int16_t Chip::renderOne() {
  const Tables& t = *tables_;
  const std::uint8_t* steps = block::envelopeSteps(t, clocks_.position);
  const std::int32_t tremolo = clocks_.tremolo;
  const bool rhythm = registers_.rhythm();
  std::int32_t sum = 0;
  for (std::size_t c = 0; c < (rhythm ? 6u : 9u); ++c) {
    const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)));
    const OperatorRegisters& mp = registers_.op(mod);
    const OperatorRegisters& cp = registers_.op(mod + 3);
    const ChannelRegisters& ch = registers_.channel(c);
    sample::Channel& history = channels_[c];
    std::int32_t matt = 0, catt = 0;
    const std::uint32_t mphase = sample::stepOperator<ChipRules>(mp, ops_[mod], steps, tremolo, matt);
    const std::uint32_t cphase = sample::stepOperator<ChipRules>(cp, ops_[mod + 3], steps, tremolo, catt);
    const std::int32_t feedback = ch.fbShift == 0 ? 0 : (history.m1 + history.m2) >> ch.fbShift;
    const std::int32_t m = ChipRules::waveOutput(t, mp, mphase + static_cast<std::uint32_t>(feedback), matt);
    // The carrier hears the modulator one sample late, as its input (FM) or beside it.
    sum += ch.additive ? history.m1 + ChipRules::waveOutput(t, cp, cphase, catt)
                       : ChipRules::waveOutput(t, cp, cphase + static_cast<std::uint32_t>(history.m1), catt);
    history.m2 = history.m1;
    history.m1 = m;
  }
  if (rhythm)
    sum += sample::rhythmChannels<ChipRules>(t, registers_, ops_, channels_, steps, tremolo, clocks_.noise);
  advanceTime(1);
  return block::finishedSample(sum, dac_);
}

// Spans end where the vibrato moves on. Rhythm mode and CSM key pulses go sample by sample
// (rhythmChannels, and the key pulse at the timer's overflow).
std::size_t Chip::spanLength(std::size_t most) const {
  if (registers_.rhythm() || registers_.csm() || registers_.csmPulse()) return 1;
  const std::size_t toVibrato =
      block::maxLength - static_cast<std::size_t>(clocks_.position & (block::maxLength - 1));
  return std::min(toVibrato, most);
}

// One span in which nothing but the sample clock changes. Channels whose operators are both
// silent through it add only the signs of their waveforms, worked out where they change; the
// others are heard, and finish the samples.
void Chip::renderSpan(std::span<std::int16_t> out) {
  const Tables& t = *tables_;
  const std::size_t length = out.size();

  // The silent channels, and which channels are heard.
  std::int32_t* diff = scratch_.silent.data();
  std::fill(diff, diff + length + 1, 0);
  std::array<std::size_t, 9> heard{};
  std::size_t heardCount = 0;
  const block::EnvelopeClock clock(t, clocks_.position);
  for (std::size_t c = 0; c < 9; ++c) {
    const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)));
    const OperatorRegisters& mp = registers_.op(mod);
    const OperatorRegisters& cp = registers_.op(mod + 3);
    if (!block::silentThroughBlock(mp, ops_[mod]) || !block::silentThroughBlock(cp, ops_[mod + 3])) {
      heard[heardCount++] = c;
      continue;
    }
    const auto sign = [](const OperatorRegisters& p, const sample::Operator& op) {
      return block::SignOperator{op.phase, p.inc, p.wave, p.waveform == 0};
    };
    const ChannelRegisters& ch = registers_.channel(c);
    block::silentChannel(sign(mp, ops_[mod]), sign(cp, ops_[mod + 3]), ch.fbShift, ch.additive, channels_[c],
                         length, diff);
    for (std::size_t slot : {mod, mod + 3}) {
      const OperatorRegisters& p = registers_.op(slot);
      sample::Operator& op = ops_[slot];
      op.phase =
          static_cast<std::uint32_t>((op.phase + static_cast<std::uint64_t>(p.inc) * length) & sample::phaseMask);
      if (block::resting(p, op) || block::heldThroughBlock(p, op, clock, length)) continue;
      block::EnvelopeRun run(p, op, length, clock, 0, 0, nullptr);
      run.run();
      op.env = run.env();
      op.state = run.state();
    }
  }

  // The heard channels finish the samples.
  if (heardCount > 0) {
    block::Finish finish{out.data(), diff, dac_};
    renderHeard(heard.data(), heardCount, scratch_.sum.data(), length, finish);
  } else {
    std::int32_t silent = 0;
    for (std::size_t i = 0; i < length; ++i) out[i] = block::finishedSample(silent += diff[i], dac_);
  }
  advanceTime(length);
}

// The heard channels of a span: every operator's envelope over the span first (the
// attenuation of each sample), then the channels side by side. A key-on edge can only come at
// the span's first sample; the phase restarts after it.
void Chip::renderHeard(const std::size_t* heard, std::size_t count, std::int32_t* sum, std::size_t length,
                       block::Finish& finish) {
  const Tables& t = *tables_;
  const std::uint64_t position = clocks_.position;
  const bool deep = registers_.deepTremolo();
  const std::size_t toStep =
      block::tremoloPeriod - static_cast<std::size_t>(position & (block::tremoloPeriod - 1));
  const TremoloSpan tremolo{clocks_.tremolo, toStep, clocks_.tremoloPos, deep, length};
  std::array<block::Voice, 9> voices;
  std::array<block::Attenuation, 18> attenuations;
  std::array<bool, 18> edge{};
  bool anyEdge = false;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t c = heard[k];
    const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)));
    const std::array<std::size_t, 2> slots = {mod, mod + 3};
    block::Attenuation* a = &attenuations[2 * k];
    for (std::size_t o = 0; o < 2; ++o) {
      a[o] = block::Attenuation(scratch_.attenuation[2 * k + o].data());
      const OperatorRegisters& p = registers_.op(slots[o]);
      sample::Operator& op = ops_[slots[o]];
      edge[2 * k + o] = p.key && op.state == EgState::release;
      anyEdge = anyEdge || edge[2 * k + o];
      envelopeSpan(t, p, op, position, tremolo, a[o]);
    }
    const OperatorRegisters& mp = registers_.op(mod);
    const OperatorRegisters& cp = registers_.op(mod + 3);
    const ChannelRegisters& ch = registers_.channel(c);
    voices[k] = {.modPhase = ops_[mod].phase,
                 .carPhase = ops_[mod + 3].phase,
                 .modInc = mp.inc,
                 .carInc = cp.inc,
                 .m1 = channels_[c].m1,
                 .m2 = channels_[c].m2,
                 .fbShift = ch.fbShift,
                 .fbMask = ch.fbShift == 0 ? 0 : -1,
                 .fmMask = ch.additive ? 0 : -1,
                 .addMask = ch.additive ? -1 : 0,
                 .modWave = mp.wave,
                 .carWave = cp.wave,
                 .modAtt = a[0].array(),
                 .carAtt = a[1].array(),
                 .modLevel = t.output.data() + a[0].value(),
                 .carLevel = t.output.data() + a[1].value(),
                 .modConstant = a[0].constant(),
                 .carConstant = a[1].constant(),
                 .channel = k,
                 .modChanges = a[0].fewChanges() ? a[0].changes() : nullptr,
                 .modChangeCount = a[0].changeCount(),
                 .carChanges = a[1].fewChanges() ? a[1].changes() : nullptr,
                 .carChangeCount = a[1].changeCount()};
  }
  std::size_t from = 0;
  if (anyEdge) {
    block::heardVoices(voices.data(), count, t.output.data(), sum, 0, 1, &finish);
    for (std::size_t v = 0; v < count; ++v) {
      block::Voice& x = voices[v];
      if (edge[2 * x.channel]) x.modPhase = x.modInc;
      if (edge[2 * x.channel + 1]) x.carPhase = x.carInc;
    }
    from = 1;
  }
  block::heardVoices(voices.data(), count, t.output.data(), sum, from, length, &finish);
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

// The end of a span for the chip-wide clocks, the timers and the vibrato. CSM: a timer 1
// overflow keys every channel on for the next sample (spans are one sample long while CSM is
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
