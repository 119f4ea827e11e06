#pragma once
// The YM3812's register file as a plain value: what each write sets, and what it derives for
// the sample loop (per operator its rates, base attenuation, waveform, phase increment and key
// input; per channel its pitch, feedback and connection), together with the timers the
// registers drive. The chip and its plain per-sample model (plain_rules.h) both render from
// one of these, so the register decoding exists once and the two differ only in how they make
// samples.
#include <array>
#include <cstddef>
#include <cstdint>

#include "opl2/tables.h"
#include "opl2/timers.h"

namespace bravik::opl2 {

// The first slot of channel ch; its carrier is 3 slots on.
constexpr int modulatorSlot(int ch) { return (ch / 3) * 6 + ch % 3; }

// One operator as the registers set it up.
struct OperatorRegisters {
  // Derived: what the sample loop reads.
  std::uint32_t inc = 0;                // phase increment in force, vibrato included
  std::array<std::uint8_t, 4> rate{};   // effective rate per EG state (attack..release)
  std::int32_t attBase = 0;             // 4 * TL + KSL attenuation
  std::int32_t amMask = 0;              // -1 when tremolo applies, else 0
  std::int32_t sustainTarget = 0;       // env >> 4 at which decay ends
  const std::uint16_t* wave = nullptr;  // the heard waveform's entries (Tables::wave)
  std::uint8_t waveform = 0;            // the waveform heard: WS, or 0 while WSE is off
  bool key = false;                     // key input: channel KON | rhythm key | CSM pulse
  // Register fields.
  std::uint8_t mult2 = 1;
  std::uint8_t tl = 0;
  std::uint8_t ksl = 0;
  std::uint8_t ar = 0, dr = 0, sl = 0, rr = 0;
  std::uint8_t ws = 0;
  bool am = false, vib = false, egt = false, ksr = false;
};

// One channel as the registers set it up.
struct ChannelRegisters {
  std::uint32_t fnum = 0;   // 10 bits
  std::uint32_t block = 0;  // 3 bits
  bool kon = false;
  std::uint32_t fbShift = 0;  // 9 - FB, or 0 for no feedback
  bool additive = false;
};

class Registers {
 public:
  // Power-on: all registers 0, every operator on the sine, timers stopped.
  Registers();

  // One register write. Writes to registers that do not exist are ignored.
  void write(std::uint8_t reg, std::uint8_t value);

  // Time, which the derived values also depend on. One sample of the timers: a timer 1
  // overflow with CSM on keys every channel on for the next sample. Inline: it runs every
  // sample.
  void advanceTimers() {
    const bool pulseWasOn = csmPulse_;
    csmPulse_ = timers_.advance() && csm_;
    if (csmPulse_ || pulseWasOn) updateKeys();
  }
  // Many samples of the timers at once, while CSM is off and no key pulse is running.
  void advanceTimersBy(std::uint64_t samples) { timers_.advanceBy(samples); }
  // The next of the vibrato's 8 steps: every operator using it changes pitch.
  void advanceVibrato();

  std::uint8_t value(std::uint8_t reg) const { return regs_[reg]; }
  std::uint8_t status() const { return timers_.status(); }

  const OperatorRegisters& op(int slot) const { return ops_[static_cast<std::size_t>(slot)]; }
  const OperatorRegisters& op(std::size_t slot) const { return ops_[slot]; }
  const ChannelRegisters& channel(int ch) const { return channels_[static_cast<std::size_t>(ch)]; }
  const ChannelRegisters& channel(std::size_t ch) const { return channels_[ch]; }

  bool csm() const { return csm_; }
  bool csmPulse() const { return csmPulse_; }
  bool deepTremolo() const { return dam_; }
  bool rhythm() const { return rhythm_; }

  // What a saved chip keeps of the registers beyond their values: the vibrato's step and the
  // timers. restored() rebuilds every derived value from the values, as the writes did.
  int vibratoStep() const { return vibratoPos_; }
  const Timers& timers() const { return timers_; }
  static Registers restored(const std::array<std::uint8_t, 256>& values, int vibratoStep, bool csmPulse,
                            const Timers& timers);

 private:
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

  // Recomputation of derived values.
  void updateIncrement(int slot);
  void updateKeyScaleLevel(int slot);
  void updateRates(int slot);
  void updateWave(int slot);
  void updateChannel(int ch);  // after F-number or block change
  void updateKeys();

  std::array<OperatorRegisters, 18> ops_;
  std::array<ChannelRegisters, 9> channels_;
  std::array<std::uint8_t, 256> regs_{};
  Timers timers_;

  bool wse_ = false, nts_ = false, csm_ = false;
  bool dam_ = false, dvb_ = false, rhythm_ = false;
  std::uint8_t rhythmKeys_ = 0;
  bool csmPulse_ = false;
  int vibratoPos_ = 0;  // 0..7
};

}  // namespace bravik::opl2
