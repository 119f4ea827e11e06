#include "opl2/plain_rules.h"

#include <algorithm>
#include <bit>

namespace bravik::opl2 {

static_assert(sample::SampleRules<PlainRules>);

// The quarter of the period and the place in it pick the log-sine ROM entry, read forwards or
// mirrored, and each waveform's sign or silence for that quarter; the level (the entry plus
// the attenuation times 8) goes through the exponent ROM. A negative output is the one's
// complement of the magnitude, so an operator at any attenuation of 384 or more still gives
// -1 in the negative half of the sine.
std::int32_t PlainRules::waveOutput(const Tables& t, const OperatorRegisters& p, std::uint32_t phase,
                                    std::int32_t att) {
  const std::uint32_t quarter = (phase >> 8) & 3;
  const std::uint32_t forward = phase & 255;
  const std::uint32_t index = (quarter & 1) != 0 ? 255 - forward : forward;
  bool negative = false;
  switch (p.waveform) {
    case 0:  // sine
      negative = quarter >= 2;
      break;
    case 1:  // half sine: silent second half
      if (quarter >= 2) return 0;
      break;
    case 2:  // absolute sine
      break;
    default:  // pulse sine: the rising quarters alone
      if ((quarter & 1) != 0) return 0;
      break;
  }
  const std::int32_t level = std::min<std::int32_t>(8191, t.logSin[index] + 8 * att);
  const std::int32_t magnitude =
      ((1024 + t.expRom[static_cast<std::size_t>(255 - (level & 255))]) * 2) >> (level >> 8);
  return negative ? -magnitude - 1 : magnitude;
}

// One sample of the envelope generator, each rule in the order the chip applies it; returns
// true on a key-on edge (the phase resets).
bool PlainRules::envelopeStep(const OperatorRegisters& p, sample::Operator& op, const std::uint8_t* steps) {
  const bool edge = p.key && op.state == EgState::release;
  const int rate = p.rate[static_cast<std::size_t>(edge ? EgState::attack : op.state)];
  const int s = steps[rate];
  const int start = op.env;
  if (edge && (rate >> 2) == 15) op.env = 0;
  const bool off = start >= 504 && op.state != EgState::attack && !edge;
  if (off) op.env = 511;
  switch (op.state) {
    case EgState::attack:
      if (start == 0) {
        op.state = EgState::decay;
      } else if (p.key && s > 0 && (rate >> 2) != 15) {
        op.env += (~op.env) >> (4 - s);
      }
      break;
    case EgState::decay:
      if ((start >> 4) == p.sustainTarget) {
        op.state = EgState::sustain;
        break;
      }
      [[fallthrough]];
    default:
      if (!off && !edge && s > 0) op.env += 1 << (s - 1);
      break;
  }
  if (edge) op.state = EgState::attack;
  if (!p.key) op.state = EgState::release;
  return edge;
}

// ---------------------------------------------------------------------------------------
// The sample loop

std::uint32_t PlainChip::stepOperator(int slot, const std::uint8_t* steps, std::int32_t& att) {
  return sample::stepOperator<PlainRules>(registers_.op(slot), ops_[static_cast<std::size_t>(slot)], steps,
                                          counters_.tremolo, att);
}

std::int32_t PlainChip::melodicChannel(int c, const std::uint8_t* steps) {
  const Tables& t = tables();
  const int mod = modulatorSlot(c);
  const int car = mod + 3;
  const ChannelRegisters& cp = registers_.channel(c);
  sample::Channel& ch = channels_[static_cast<std::size_t>(c)];
  std::int32_t att = 0;
  const std::int32_t feedback = cp.fbShift == 0 ? 0 : (ch.m1 + ch.m2) >> cp.fbShift;
  const std::uint32_t mphase = stepOperator(mod, steps, att);
  const std::int32_t m =
      PlainRules::waveOutput(t, registers_.op(mod), mphase + static_cast<std::uint32_t>(feedback), att);
  // The carrier hears the modulator of the previous sample (the OPL2's one-sample delay).
  const std::uint32_t cphase = stepOperator(car, steps, att);
  std::int32_t out = 0;
  if (cp.additive) {
    out = ch.m1 + PlainRules::waveOutput(t, registers_.op(car), cphase, att);
  } else {
    out = PlainRules::waveOutput(t, registers_.op(car), cphase + static_cast<std::uint32_t>(ch.m1), att);
  }
  ch.m2 = ch.m1;
  ch.m1 = m;
  return out;
}

const std::uint8_t* PlainChip::Counters::envelopeSteps(const Tables& t) const {
  return t.egStep[position & 1][static_cast<std::size_t>(egA)][static_cast<std::size_t>(egLo)].data();
}

// The end of one sample: the envelope clock moves on after odd samples, the tremolo after
// every 64th, the noise generator after every one.
void PlainChip::Counters::advance(bool deepTremolo) {
  const std::uint64_t n = position;
  if ((n & 1) != 0) {
    egA = (egCounter & 8191) == 0 ? 0 : 1 + std::countr_zero(egCounter);
    egLo = static_cast<int>(egCounter & 3);
    ++egCounter;
  }
  if (((n + 1) & 63) == 0) tremoloPos = tremoloPos == 209 ? 0 : tremoloPos + 1;
  const int triangle = tremoloPos < 105 ? tremoloPos : 210 - tremoloPos;
  tremolo = triangle >> (deepTremolo ? 2 : 4);
  const std::uint32_t bit = (noise ^ (noise >> 14)) & 1;
  noise = (noise >> 1) | (bit << 22);
  ++position;
}

void PlainChip::advanceGlobals() {
  counters_.advance(registers_.deepTremolo());
  if ((counters_.position & 1023) == 0) registers_.advanceVibrato();
  registers_.advanceTimers();  // and with them the CSM key pulse
}

std::int16_t PlainChip::generateOne() {
  const Tables& t = tables();
  const std::uint8_t* steps = counters_.envelopeSteps(t);
  std::int32_t sum = 0;
  const int melodic = registers_.rhythm() ? 6 : 9;
  for (int c = 0; c < melodic; ++c) sum += melodicChannel(c, steps);
  if (registers_.rhythm())
    sum += sample::rhythmChannels<PlainRules>(t, registers_, ops_, channels_, steps, counters_.tremolo,
                                              counters_.noise);
  advanceGlobals();
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(sum, -32768, 32767));
}

void PlainChip::generate(std::span<std::int16_t> out) {
  for (std::int16_t& s : out) s = generateOne();
}

}  // namespace bravik::opl2
