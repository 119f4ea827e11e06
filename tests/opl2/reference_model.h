#pragma once
// The chip's sample rules coded plainly, one operator after another, one sample at a time:
// the yardstick the fast block-wise Chip is compared against on random register traffic.
// The register file and what its writes derive are the chip's own (Registers); what the
// comparison checks is the sample pipeline.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "opl2/registers.h"
#include "opl2/tables.h"

namespace bravik::opl2::reference {

class ReferenceChip {
 public:
  // The test's view of the chip, each as Chip's: the register file (shared with it) and
  // the timers' status behind it, the samples, and the envelopes.
  void writeRegister(std::uint8_t reg, std::uint8_t value) { registers_.write(reg, value); }
  std::uint8_t readStatus() const { return registers_.status(); }
  std::int16_t generateOne();
  void generate(std::span<std::int16_t> out);
  int envelope(int slot) const { return ops_[static_cast<std::size_t>(slot)].env; }
  opl2::EgState envelopeState(int slot) const { return ops_[static_cast<std::size_t>(slot)].state; }

 private:
  // What the sample loop changes; the rest of each operator and channel is in registers_.
  struct Operator {
    std::uint32_t phase = 0;  // 19-bit accumulator
    std::int32_t env = 511;   // 9-bit attenuation, 0 = loudest
    opl2::EgState state = opl2::EgState::release;
  };
  struct Channel {
    std::int32_t m1 = 0;  // modulator output one sample ago
    std::int32_t m2 = 0;  // two samples ago
  };

  // The sample loop.
  bool envelopeStep(const OperatorRegisters& p, Operator& op, const std::uint8_t* steps);
  std::uint32_t stepOperator(int slot, const std::uint8_t* steps, std::int32_t& att);
  std::int32_t melodicChannel(int ch, const std::uint8_t* steps);
  std::int32_t rhythmChannels(const std::uint8_t* steps);
  void advanceGlobals();

  Registers registers_;
  std::array<Operator, 18> ops_;
  std::array<Channel, 9> channels_;

  // Global counters.
  std::uint64_t position_ = 0;
  std::uint32_t egCounter_ = 0;  // C of the envelope clock
  int egA_ = 0, egLo_ = 0;
  int tremoloPos_ = 0;           // 0..209
  std::int32_t tremolo_ = 0;     // attenuation added this sample
  std::uint32_t noise_ = 1;      // 23-bit LFSR
};

}  // namespace bravik::opl2::reference
