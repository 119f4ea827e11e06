#include "opl2/reference_model.h"

#include <algorithm>
#include <bit>

namespace bravik::opl2::reference {

using opl2::EgState;
using opl2::modulatorSlot;

namespace {

// Level to amplitude through the exponent ROM: one's complement for the negative half, exact
// 0 for the silent quarters of waveforms 1 and 3. Any attenuation of 384 or more leaves only
// the sign.
std::int32_t waveOutput(const opl2::Tables& t, const std::uint16_t* wave, std::uint32_t p, std::int32_t att) {
  const std::uint16_t e = wave[p & 1023];
  const std::int32_t negative = -static_cast<std::int32_t>(e >> 15);
  if (att >= 384) return negative;
  const std::int32_t level = (e & 0x7FFF) + (att << 3);
  return (t.expScaled[static_cast<std::size_t>(level & 255)] >> (level >> 8)) ^ negative;
}

// One sample of the envelope generator, each rule in the order the chip applies it; returns
// true on a key-on edge (the phase resets).
bool envelopeStep(const OperatorRegisters& p, sample::Operator& op, const std::uint8_t* steps) {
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

struct PlainRules {
  static bool envelopeStep(const OperatorRegisters& p, sample::Operator& op, const std::uint8_t* steps) {
    return reference::envelopeStep(p, op, steps);
  }
  static std::int32_t waveOutput(const opl2::Tables& t, const std::uint16_t* wave, std::uint32_t p,
                                 std::int32_t att) {
    return reference::waveOutput(t, wave, p, att);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// The sample loop

std::uint32_t ReferenceChip::stepOperator(int slot, const std::uint8_t* steps, std::int32_t& att) {
  return sample::stepOperator<PlainRules>(registers_.op(slot), ops_[static_cast<std::size_t>(slot)], steps,
                                          counters_.tremolo, att);
}

std::int32_t ReferenceChip::melodicChannel(int c, const std::uint8_t* steps) {
  const opl2::Tables& t = opl2::tables();
  const int mod = modulatorSlot(c);
  const int car = mod + 3;
  const ChannelRegisters& cp = registers_.channel(c);
  sample::Channel& ch = channels_[static_cast<std::size_t>(c)];
  std::int32_t att = 0;
  const std::int32_t feedback = cp.fbShift == 0 ? 0 : (ch.m1 + ch.m2) >> cp.fbShift;
  const std::uint32_t mphase = stepOperator(mod, steps, att);
  const std::int32_t m =
      waveOutput(t, registers_.op(mod).wave, mphase + static_cast<std::uint32_t>(feedback), att);
  // The carrier hears the modulator of the previous sample (the OPL2's one-sample delay).
  const std::uint32_t cphase = stepOperator(car, steps, att);
  std::int32_t out = 0;
  if (cp.additive) {
    out = ch.m1 + waveOutput(t, registers_.op(car).wave, cphase, att);
  } else {
    out = waveOutput(t, registers_.op(car).wave, cphase + static_cast<std::uint32_t>(ch.m1), att);
  }
  ch.m2 = ch.m1;
  ch.m1 = m;
  return out;
}

const std::uint8_t* ReferenceChip::Counters::envelopeSteps(const opl2::Tables& t) const {
  return t.egStep[position & 1][static_cast<std::size_t>(egA)][static_cast<std::size_t>(egLo)].data();
}

// The end of one sample: the envelope clock moves on after odd samples, the tremolo after
// every 64th, the noise generator after every one.
void ReferenceChip::Counters::advance(bool deepTremolo) {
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

void ReferenceChip::advanceGlobals() {
  counters_.advance(registers_.deepTremolo());
  if ((counters_.position & 1023) == 0) registers_.advanceVibrato();
  registers_.advanceTimers();  // and with them the CSM key pulse
}

std::int16_t ReferenceChip::generateOne() {
  const opl2::Tables& t = opl2::tables();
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

void ReferenceChip::generate(std::span<std::int16_t> out) {
  for (std::int16_t& s : out) s = generateOne();
}

}  // namespace bravik::opl2::reference
