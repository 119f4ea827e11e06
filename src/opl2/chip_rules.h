#pragma once
// Internal to the chip: its own envelope step and waveform output for the sample rules it
// shares with its plain model (sample_rules.h). The envelope's states are taken apart so that
// the common paths test little; the output is two loads.
#include <cstddef>
#include <cstdint>

#include "opl2/envelope_run.h"
#include "opl2/registers.h"
#include "opl2/sample_rules.h"
#include "opl2/tables.h"

namespace bravik::opl2 {

struct ChipRules {
  static bool envelopeStep(const OperatorRegisters& p, sample::Operator& op, const std::uint8_t* steps) {
    return block::envelopeStep(p, op, steps);
  }
  // The waveform's entry plus the attenuation times 8 is where the output table holds the
  // output: any attenuation of 384 or more leaves only the sign.
  [[gnu::always_inline]] static std::int32_t waveOutput(const Tables& t, const OperatorRegisters& p,
                                                        std::uint32_t phase, std::int32_t att) {
    return t.output[static_cast<std::size_t>(p.wave[phase & 1023] + (att << 3))];
  }
};
static_assert(sample::SampleRules<ChipRules>);

}  // namespace bravik::opl2
