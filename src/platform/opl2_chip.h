#pragma once
// A sample-exact model of the Yamaha YM3812 (OPL2) as a plain value: registers in, 16-bit mono
// samples out at the chip's own rate of 49716 Hz. No I/O, no clock of its own: time passes
// only in generate(), one sample per output value, so the same writes give the same samples.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/opl2_tables.h"
#include "platform/opl2_timers.h"

namespace bravik::platform {

class Opl2Chip {
 public:
  static constexpr int sampleRate = opl2::sampleRate;

  Opl2Chip();

  // Power-on state: every operator silent in release, phases 0, counters and LFOs at their
  // start, timers stopped, all registers 0.
  void reset();

  // One register write, taking effect from the next generated sample. Writes to registers
  // that do not exist are ignored.
  void writeRegister(std::uint8_t reg, std::uint8_t value);
  // The same through the two ports: the address latch (388h) and the data port (389h).
  void writeAddress(std::uint8_t reg) { address_ = reg; }
  void writeData(std::uint8_t value) { writeRegister(address_, value); }

  // The status port (388h): timer flags in bits 7-5, 06h in the low bits.
  std::uint8_t readStatus() const { return timers_.status(); }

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
  std::uint64_t samplePosition() const { return position_; }

  // Read-only views for tests and level meters.
  std::uint8_t registerValue(std::uint8_t reg) const { return regs_[reg]; }
  int envelope(int slot) const { return ops_[static_cast<std::size_t>(slot)].env; }
  opl2::EgState envelopeState(int slot) const { return ops_[static_cast<std::size_t>(slot)].state; }

 private:
  struct Operator {
    // Running state.
    std::uint32_t phase = 0;  // 19-bit accumulator
    std::uint32_t inc = 0;    // increment in force, vibrato included
    std::int32_t env = 511;   // 9-bit attenuation, 0 = loudest
    opl2::EgState state = opl2::EgState::release;
    bool key = false;         // key input: channel KON | rhythm key | CSM pulse
    // Derived from the registers.
    std::array<std::uint8_t, 4> rate{};  // effective rate per EG state (attack..release)
    std::int32_t attBase = 0;            // 4 * TL + KSL attenuation
    std::int32_t amMask = 0;             // -1 when tremolo applies, else 0
    std::int32_t sustainTarget = 0;      // env >> 4 at which decay ends
    const std::uint16_t* wave = nullptr;
    // Register fields.
    std::uint8_t mult2 = 1;
    std::uint8_t tl = 0;
    std::uint8_t ksl = 0;
    std::uint8_t ar = 0, dr = 0, sl = 0, rr = 0;
    std::uint8_t ws = 0;
    bool am = false, vib = false, egt = false, ksr = false;
  };

  struct Channel {
    std::uint32_t fnum = 0;   // 10 bits
    std::uint32_t block = 0;  // 3 bits
    bool kon = false;
    std::uint32_t fbShift = 0;  // 9 - FB, or 0 for no feedback
    bool additive = false;
    std::int32_t m1 = 0;        // modulator output one sample ago
    std::int32_t m2 = 0;        // two samples ago
  };

  struct PowerOn {};
  explicit Opl2Chip(PowerOn);

  // Register group handlers.
  void write20(int slot, std::uint8_t v);
  void write40(int slot, std::uint8_t v);
  void write60(int slot, std::uint8_t v);
  void write80(int slot, std::uint8_t v);
  void writeE0(int slot, std::uint8_t v);
  void writeA0(int ch, std::uint8_t v);
  void writeB0(int ch, std::uint8_t v);
  void writeC0(int ch, std::uint8_t v);
  void writeBD(std::uint8_t v);
  void write01(std::uint8_t v);
  void write08(std::uint8_t v);

  // Recomputation of cached values.
  void updateIncrement(int slot);
  void updateKeyScaleLevel(int slot);
  void updateRates(int slot);
  void updateWave(int slot);
  void updateChannel(int ch);  // after F-number or block change
  void updateKeys();

  // The sample loop.
  static constexpr std::size_t blockSize = 64;
  static bool envelopeStep(Operator& op, const std::uint8_t* steps);
  static std::uint32_t stepOperator(Operator& op, const std::uint8_t* steps, std::int32_t tremolo,
                                    std::int32_t& att);
  std::int32_t rhythmChannels(const std::uint8_t* steps, std::int32_t tremolo, std::uint32_t noise);
  const std::uint8_t* envelopeSteps() const;
  void generateBlock(std::span<std::int16_t> out);
  static void operatorBlock(Operator& op, std::size_t length, const std::uint8_t* const* steps,
                            int maxA, const std::int32_t* tremolo, std::int32_t* att,
                            std::uint32_t* phase);
  void advanceCounters();
  void advanceTimers(std::size_t length);
  void advanceVibrato();

  const opl2::Tables* tables_ = &opl2::tables();
  std::array<Operator, 18> ops_;
  std::array<Channel, 9> channels_;
  std::array<std::uint8_t, 256> regs_{};
  Opl2Timers timers_;
  std::uint8_t address_ = 0;

  bool wse_ = false, nts_ = false, csm_ = false;
  bool dam_ = false, dvb_ = false, rhythm_ = false;
  std::uint8_t rhythmKeys_ = 0;
  bool csmPulse_ = false;
  bool dac_ = false;

  // Global counters.
  std::uint64_t position_ = 0;
  std::uint32_t egCounter_ = 0;  // C of the envelope clock
  int egA_ = 0, egLo_ = 0;
  int tremoloPos_ = 0;           // 0..209
  std::int32_t tremolo_ = 0;     // attenuation added this sample
  int vibratoPos_ = 0;           // 0..7
  std::uint32_t noise_ = 1;      // 23-bit LFSR
};

}  // namespace bravik::platform
