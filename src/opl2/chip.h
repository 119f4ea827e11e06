#pragma once
// A sample-exact model of the Yamaha YM3812 (OPL2) as a plain value: registers in, 16-bit mono
// samples out at the chip's own rate of 49716 Hz. No I/O, no clock of its own: time passes
// only in generate(), one sample per output value, so the same writes give the same samples.
//
// It renders the stretch between two register writes at once, and skips what cannot be
// heard: a channel whose operators are both silent costs what its phases' half-period
// crossings cost, an envelope at rest or held costs a check, and the heard channels run side
// by side in one loop. What comes out is, sample for sample, what the rules give one sample at
// a time (PlainChip, plain_rules.h; the tests compare the two). docs/opl2.md has the rules and
// why each of these shortcuts gives the same samples.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opl2/block_clock.h"
#include "opl2/heard_voices.h"
#include "opl2/registers.h"
#include "opl2/sample_rules.h"
#include "opl2/tables.h"

namespace bravik::opl2 {

class Chip {
 public:
  static constexpr int sampleRate = opl2::sampleRate;

  Chip() = default;

  // Power-on state: every operator silent in release, phases 0, counters and LFOs at their
  // start, timers stopped, all registers 0.
  void reset();

  // One register write, taking effect from the next generated sample. Writes to registers
  // that do not exist are ignored.
  void writeRegister(std::uint8_t reg, std::uint8_t value) { registers_.write(reg, value); }
  // The same through the two ports: the address latch (388h) and the data port (389h).
  void writeAddress(std::uint8_t reg) { address_ = reg; }
  void writeData(std::uint8_t value) { writeRegister(address_, value); }

  // The status port (388h): timer flags in bits 7-5, 06h in the low bits.
  std::uint8_t readStatus() const { return registers_.status(); }

  // Renders out.size() samples: the clipped sum of the nine channels.
  void generate(std::span<std::int16_t> out);
  std::int16_t generateOne();

  // The card's DAC (YM3014B) takes each sample as a 10-bit mantissa with a 3-bit exponent, so
  // only the top 10 significant bits of the sum reach the loudspeaker (truncated towards minus
  // infinity). Off by default: generate() then gives the exact linear sum, as emulators
  // usually do; the difference is a little extra noise in quiet passages.
  void setDacTruncation(bool on) { dac_ = on; }
  bool dacTruncation() const { return dac_; }

  // Samples rendered since reset.
  std::uint64_t samplePosition() const { return clocks_.position; }

  // The chip's whole state as bytes and back, so that a second chip (another machine's, a
  // browser's) goes on from here sample for sample: a version byte, then explicit fields,
  // little-endian, the same on every platform. restoreState() checks every field and leaves
  // the chip as it was (returning false) for bytes it does not take.
  static constexpr std::uint8_t stateVersion = 1;
  static constexpr std::size_t stateBytes = 483;
  std::vector<std::uint8_t> saveState() const;
  bool restoreState(std::span<const std::uint8_t> bytes);

  // Read-only views for tests and level meters.
  std::uint8_t registerValue(std::uint8_t reg) const { return registers_.value(reg); }
  int envelope(int slot) const { return ops_[static_cast<std::size_t>(slot)].env; }
  EgState envelopeState(int slot) const { return ops_[static_cast<std::size_t>(slot)].state; }

 private:
  std::size_t spanLength(std::size_t most) const;
  void renderSpan(std::span<std::int16_t> out);
  std::int16_t renderOne();
  void renderHeard(const std::size_t* heard, std::size_t count, std::int32_t* sum, std::size_t length,
                   block::Finish& finish);
  void advanceTime(std::size_t length);

  const Tables* tables_ = &tables();
  Registers registers_;
  std::array<sample::Operator, 18> ops_;
  std::array<sample::Channel, 9> channels_;
  block::Clocks clocks_;
  std::uint8_t address_ = 0;
  bool dac_ = false;
  // Scratch for the sample loop, here rather than on the stack, which may be small where the
  // chip runs in an audio thread: per span, the attenuation of each sample for the operators
  // of the heard channels, the heard channels' sum, and the silent channels' changes.
  struct Scratch {
    std::array<std::array<std::int16_t, block::maxLength>, 18> attenuation;
    std::array<std::int32_t, block::maxLength> sum;
    std::array<std::int32_t, block::maxLength + 1> silent;
  };
  Scratch scratch_;
};

}  // namespace bravik::opl2
