#pragma once
// The chip's sample rules coded plainly, one operator after another, one sample at a time, as
// docs/opl2.md states them: the yardstick that the chip (chip.h), which renders whole spans
// and skips what cannot be heard, is compared against on random register traffic. The chip
// never runs on it. The register file and what its writes derive are the chip's own
// (Registers), and so are the per-sample pieces both run alike (sample_rules.h: the records,
// the operator step, the rhythm channels). Its own are the envelope step, the waveform output
// worked out from the two ROMs, and the chip-wide clocks counted sample by sample, so what
// the comparison checks is everything the chip does faster: its spans, silent channels,
// voices side by side, envelope jumps and clocks taken a span at a time, its output tables,
// and its one-sample path. The worked output vectors check the shared pieces.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "opl2/registers.h"
#include "opl2/sample_rules.h"
#include "opl2/tables.h"

namespace bravik::opl2 {

// The envelope step and the waveform output, each rule as stated.
struct PlainRules {
  static bool envelopeStep(const OperatorRegisters& p, sample::Operator& op, const std::uint8_t* steps);
  static std::int32_t waveOutput(const Tables& t, const OperatorRegisters& p, std::uint32_t phase,
                                 std::int32_t att);
};

class PlainChip {
 public:
  // What the tests look at, each as Chip has it: the register file (shared with it) and the
  // timers' status behind it, the samples, and the envelopes.
  void writeRegister(std::uint8_t reg, std::uint8_t value) { registers_.write(reg, value); }
  std::uint8_t readStatus() const { return registers_.status(); }
  std::int16_t generateOne();
  void generate(std::span<std::int16_t> out);
  int envelope(int slot) const { return ops_[static_cast<std::size_t>(slot)].env; }
  EgState envelopeState(int slot) const { return ops_[static_cast<std::size_t>(slot)].state; }

 private:
  std::int32_t melodicChannel(int ch, const std::uint8_t* steps);
  std::uint32_t stepOperator(int slot, const std::uint8_t* steps, std::int32_t& att);
  void advanceGlobals();

  Registers registers_;
  std::array<sample::Operator, 18> ops_;
  std::array<sample::Channel, 9> channels_;
  // The chip-wide clocks, sample by sample: the envelope clock, the tremolo, the noise
  // generator and the sample count. Vibrato and the timers live in the registers.
  struct Counters {
    std::uint64_t position = 0;   // samples since reset
    std::uint32_t egCounter = 0;  // C of the envelope clock
    int egA = 0, egLo = 0;
    int tremoloPos = 0;        // 0..209
    std::int32_t tremolo = 0;  // attenuation added this sample
    std::uint32_t noise = 1;   // 23-bit LFSR
    const std::uint8_t* envelopeSteps(const Tables& t) const;
    void advance(bool deepTremolo);
  };
  Counters counters_;
};

}  // namespace bravik::opl2
