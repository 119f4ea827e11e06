#pragma once
// Internal to the chip: the sample rules that the chip and its plain model run alike, one
// sample at a time. The records the sample loop changes, one operator's attenuation and phase
// step, and the rhythm channels (which the chip renders sample by sample). Each brings its own
// envelope step and waveform output as a SampleRules type: ChipRules (chip_rules.h), what the
// chip runs, and PlainRules (plain_rules.h), the rules as docs/opl2.md states them, which the
// chip never runs and the tests compare it with. What is shared here is checked by the worked
// output vectors instead (tests/opl2/vectors_test.cpp).
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "opl2/registers.h"
#include "opl2/tables.h"

namespace bravik::opl2::sample {

inline constexpr std::uint32_t phaseMask = (1u << 19) - 1;

// What the sample loop changes of an operator; the rest is in the registers.
struct Operator {
  std::uint32_t phase = 0;  // 19-bit accumulator
  std::int32_t env = 511;   // 9-bit attenuation, 0 = loudest
  EgState state = EgState::release;
};

// A channel's modulator outputs, for its feedback and for the carrier one sample later.
struct Channel {
  std::int32_t m1 = 0;  // one sample ago
  std::int32_t m2 = 0;  // two samples ago
};

// One sample of the envelope generator (true on a key-on edge), and the operator output at
// phase p with attenuation att.
template <class R>
concept SampleRules = requires(const Tables& t, const OperatorRegisters& p, Operator& op,
                               const std::uint8_t* steps, std::uint32_t phase, std::int32_t att) {
  { R::envelopeStep(p, op, steps) } -> std::same_as<bool>;
  { R::waveOutput(t, p, phase, att) } -> std::same_as<std::int32_t>;
};

// Attenuation for this sample's output (from the envelope as it ended the last sample), then
// the envelope and phase advance; returns the phase for this sample's output. An operator
// resting at full attenuation in release with its key off has no envelope work to do.
template <SampleRules Rules>
inline std::uint32_t stepOperator(const OperatorRegisters& p, Operator& op, const std::uint8_t* steps,
                                  std::int32_t tremolo, std::int32_t& att) {
  att = std::min<std::int32_t>(511, op.env + p.attBase + (tremolo & p.amMask));
  bool edge = false;
  if (p.key || op.env != 511 || op.state != EgState::release) edge = Rules::envelopeStep(p, op, steps);
  const std::uint32_t phase = op.phase >> 9;
  if (edge) op.phase = 0;
  op.phase = (op.phase + p.inc) & phaseMask;
  return phase;
}

// Channels 6-8 in rhythm mode: bass drum, hi-hat + snare, tom-tom + cymbal, each voice
// doubled. The hi-hat, snare and cymbal replace their phase by one derived from the phases of
// the channel 7 modulator and the channel 8 carrier and the noise bit.
template <SampleRules Rules>
std::int32_t rhythmChannels(const Tables& t, const Registers& r, std::array<Operator, 18>& ops,
                            std::array<Channel, 9>& channels, const std::uint8_t* steps, std::int32_t tremolo,
                            std::uint32_t noise) {
  const auto step = [&](int slot, std::int32_t& att) {
    return stepOperator<Rules>(r.op(slot), ops[static_cast<std::size_t>(slot)], steps, tremolo, att);
  };
  const auto output = [&](int slot, std::uint32_t p, std::int32_t att) {
    return Rules::waveOutput(t, r.op(slot), p, att);
  };
  std::int32_t att = 0;
  const std::uint32_t h = ops[13].phase >> 9;
  const std::uint32_t tc = ops[17].phase >> 9;
  const std::uint32_t z = noise & 1;
  const std::uint32_t x = (((h >> 2) ^ (h >> 7)) | ((h >> 3) ^ (tc >> 5)) | ((tc >> 3) ^ (tc >> 5))) & 1;
  const std::uint32_t h8 = (h >> 8) & 1;

  // Bass drum: a normal two-operator voice of which only the carrier is heard.
  const ChannelRegisters& bd = r.channel(6);
  Channel& bdOut = channels[6];
  const std::int32_t feedback = bd.fbShift == 0 ? 0 : (bdOut.m1 + bdOut.m2) >> bd.fbShift;
  const std::uint32_t mphase = step(12, att);
  const std::int32_t m = output(12, mphase + static_cast<std::uint32_t>(feedback), att);
  const std::uint32_t cphase = step(15, att);
  const std::uint32_t modulation = bd.additive ? 0 : static_cast<std::uint32_t>(bdOut.m1);
  std::int32_t sum = output(15, cphase + modulation, att);
  bdOut.m2 = bdOut.m1;
  bdOut.m1 = m;

  step(13, att);
  const std::int32_t hh = output(13, (x << 9) | ((x ^ z) != 0 ? 0xD0u : 0x34u), att);
  step(16, att);
  sum += output(16, (h8 << 9) | ((h8 ^ z) << 8), att);
  const std::uint32_t tphase = step(14, att);
  const std::int32_t tom = output(14, tphase, att);
  step(17, att);
  sum += output(17, (x << 9) | 0x80u, att);
  sum += hh + tom;
  for (std::size_t c : {std::size_t{7}, std::size_t{8}}) {
    channels[c].m2 = channels[c].m1;
    channels[c].m1 = c == 7 ? hh : tom;
  }
  return 2 * sum;
}

}  // namespace bravik::opl2::sample
