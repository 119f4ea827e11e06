#include "opl2/reference_model.h"

#include <algorithm>
#include <bit>

namespace bravik::opl2::reference {

using opl2::EgState;
using opl2::modulatorSlot;

namespace {

constexpr std::uint32_t phaseMask = (1u << 19) - 1;

// Level to amplitude through the exponent ROM: one's complement for the negative half, exact
// 0 for the silent quarters of waveforms 1 and 3. Any attenuation of 384 or more leaves only
// the sign.
inline std::int32_t waveOutput(const opl2::Tables& t, const std::uint16_t* wave, std::uint32_t p,
                               std::int32_t att) {
  const std::uint16_t e = wave[p & 1023];
  const std::int32_t negative = -static_cast<std::int32_t>(e >> 15);
  if (att >= 384) return negative;
  const std::int32_t level = (e & 0x7FFF) + (att << 3);
  return (t.expScaled[static_cast<std::size_t>(level & 255)] >> (level >> 8)) ^ negative;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The sample loop

// One sample of the envelope generator; returns true on a key-on edge (the phase resets).
bool ReferenceChip::envelopeStep(const OperatorRegisters& p, Operator& op, const std::uint8_t* steps) {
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

// Attenuation for this sample's output (from the envelope as it ended the last sample), then
// the envelope and phase advance; returns the phase for this sample's output.
inline std::uint32_t ReferenceChip::stepOperator(int slot, const std::uint8_t* steps, std::int32_t& att) {
  const OperatorRegisters& p = registers_.op(slot);
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  att = std::min<std::int32_t>(511, op.env + p.attBase + (tremolo_ & p.amMask));
  bool edge = false;
  if (p.key || op.env != 511 || op.state != EgState::release) edge = envelopeStep(p, op, steps);
  const std::uint32_t phase = op.phase >> 9;
  if (edge) op.phase = 0;
  op.phase = (op.phase + p.inc) & phaseMask;
  return phase;
}

std::int32_t ReferenceChip::melodicChannel(int c, const std::uint8_t* steps) {
  const opl2::Tables& t = opl2::tables();
  const int mod = modulatorSlot(c);
  const int car = mod + 3;
  const ChannelRegisters& cp = registers_.channel(c);
  Channel& ch = channels_[static_cast<std::size_t>(c)];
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

// Channels 6-8 in rhythm mode: bass drum, hi-hat + snare, tom-tom + cymbal, each voice
// doubled. The hi-hat, snare and cymbal replace their phase by one derived from the phases of
// the channel 7 modulator and the channel 8 carrier and the noise bit.
std::int32_t ReferenceChip::rhythmChannels(const std::uint8_t* steps) {
  const opl2::Tables& t = opl2::tables();
  const Registers& r = registers_;
  std::int32_t att = 0;
  const std::uint32_t h = ops_[13].phase >> 9;
  const std::uint32_t tc = ops_[17].phase >> 9;
  const std::uint32_t z = noise_ & 1;
  const std::uint32_t x = (((h >> 2) ^ (h >> 7)) | ((h >> 3) ^ (tc >> 5)) | ((tc >> 3) ^ (tc >> 5))) & 1;
  const std::uint32_t h8 = (h >> 8) & 1;

  // Bass drum: a normal two-operator voice of which only the carrier is heard.
  const ChannelRegisters& bdp = r.channel(6);
  Channel& bd = channels_[6];
  const std::int32_t feedback = bdp.fbShift == 0 ? 0 : (bd.m1 + bd.m2) >> bdp.fbShift;
  const std::uint32_t mphase = stepOperator(12, steps, att);
  const std::int32_t m = waveOutput(t, r.op(12).wave, mphase + static_cast<std::uint32_t>(feedback), att);
  const std::uint32_t cphase = stepOperator(15, steps, att);
  const std::uint32_t modulation = bdp.additive ? 0 : static_cast<std::uint32_t>(bd.m1);
  std::int32_t sum = waveOutput(t, r.op(15).wave, cphase + modulation, att);
  bd.m2 = bd.m1;
  bd.m1 = m;

  stepOperator(13, steps, att);
  const std::int32_t hh = waveOutput(t, r.op(13).wave, (x << 9) | ((x ^ z) != 0 ? 0xD0u : 0x34u), att);
  stepOperator(16, steps, att);
  sum += waveOutput(t, r.op(16).wave, (h8 << 9) | ((h8 ^ z) << 8), att);
  const std::uint32_t tphase = stepOperator(14, steps, att);
  const std::int32_t tom = waveOutput(t, r.op(14).wave, tphase, att);
  stepOperator(17, steps, att);
  sum += waveOutput(t, r.op(17).wave, (x << 9) | 0x80u, att);
  sum += hh + tom;
  for (std::size_t c : {std::size_t{7}, std::size_t{8}}) {
    channels_[c].m2 = channels_[c].m1;
    channels_[c].m1 = c == 7 ? hh : tom;
  }
  return 2 * sum;
}

void ReferenceChip::advanceGlobals() {
  const std::uint64_t n = position_;
  if ((n & 1) != 0) {
    egA_ = (egCounter_ & 8191) == 0 ? 0 : 1 + std::countr_zero(egCounter_);
    egLo_ = static_cast<int>(egCounter_ & 3);
    ++egCounter_;
  }
  if (((n + 1) & 63) == 0) tremoloPos_ = tremoloPos_ == 209 ? 0 : tremoloPos_ + 1;
  const int triangle = tremoloPos_ < 105 ? tremoloPos_ : 210 - tremoloPos_;
  tremolo_ = triangle >> (registers_.deepTremolo() ? 2 : 4);
  if (((n + 1) & 1023) == 0) registers_.advanceVibrato();
  const std::uint32_t bit = (noise_ ^ (noise_ >> 14)) & 1;
  noise_ = (noise_ >> 1) | (bit << 22);

  registers_.advanceTimers();  // and with them the CSM key pulse
  ++position_;
}

std::int16_t ReferenceChip::generateOne() {
  const std::uint8_t* steps =
      opl2::tables().egStep[position_ & 1][static_cast<std::size_t>(egA_)][static_cast<std::size_t>(egLo_)].data();
  std::int32_t sum = 0;
  const int melodic = registers_.rhythm() ? 6 : 9;
  for (int c = 0; c < melodic; ++c) sum += melodicChannel(c, steps);
  if (registers_.rhythm()) sum += rhythmChannels(steps);
  advanceGlobals();
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(sum, -32768, 32767));
}

void ReferenceChip::generate(std::span<std::int16_t> out) {
  for (std::int16_t& s : out) s = generateOne();
}

}  // namespace bravik::opl2::reference
