#pragma once
// Internal to the chip: a channel whose two operators are silent through a block (total
// attenuation 384 or more). Each operator then outputs only the sign of its waveform at its
// phase: the negative zero (-1) in the negative half of the sine, 0 everywhere else. What the
// channel adds to the sum is therefore a few small values that change only around the
// samples where a phase crosses a half period; this works out those samples and takes the
// stretches between them whole.
#include <cstddef>
#include <cstdint>

#include "opl2/sample_rules.h"

namespace bravik::opl2::block {

// One silent operator at the block's first sample.
struct SignOperator {
  std::uint32_t phase;        // 19-bit accumulator
  std::uint32_t inc;          // phase increment, constant through the block
  const std::uint16_t* wave;  // its waveform table
  bool negativeHalf;          // whether the waveform has one (the sine only)
};

// Adds the channel's output over `length` samples to `diff` as differences: a run of value v
// from sample a to b - 1 adds v at a and takes it off at b (diff holds length + 1 entries).
// The channel's modulator history moves on; the phases are the caller's to move.
void silentChannel(const SignOperator& modulator, const SignOperator& carrier, std::uint32_t fbShift,
                   bool additive, sample::Channel& history, std::size_t length, std::int32_t* diff);

}  // namespace bravik::opl2::block
