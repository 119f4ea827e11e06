/*
 * Decodes register writes into operator and channel fields and at once recomputes what the sample
 * loop reads, so rendering needs no raw register bits. write() routes an address by its top three
 * bits to a group handler, which stores its fields and then runs the update functions that depend
 * on them. Phase increment, key scale level and rates mix operator fields with the channel's
 * F-number and block, so a write on either side recomputes them. Vibrato steps and CSM pulses go
 * through the same update functions as time passes.
 */
#include "opl2/registers.h"

#include <algorithm>

namespace bravik::opl2 {

Registers::Registers() {
  // The member defaults leave the wave pointer null, so the sine has to be attached here before an
  // operator can be rendered.
  for (int s = 0; s < 18; ++s) {
    updateWave(s);
    updateRates(s);
  }
}

// ---------------------------------------------------------------------------------------
// Register writes

void Registers::write(std::uint8_t reg, std::uint8_t value) {
  // Meaningful only for the operator groups. An offset that belongs to no operator gives a
  // negative slot, and those cases return before it can index ops_.
  const int slot = slotOfOffset(reg & 0x1F);
  switch (reg & 0xE0) {
    case 0x00:
      if (reg == 0x01) write01(value);
      else if (reg >= 0x02 && reg <= 0x04) timers_.write(reg, value);
      else if (reg == 0x08) write08(value);
      else return;
      break;
    case 0x20:
      if (slot < 0) return;
      write20(slot, value);
      break;
    case 0x40:
      if (slot < 0) return;
      write40(slot, value);
      break;
    case 0x60:
      if (slot < 0) return;
      write60(slot, value);
      break;
    case 0x80:
      if (slot < 0) return;
      write80(slot, value);
      break;
    case 0xE0:
      if (slot < 0) return;
      writeE0(slot, value);
      break;
    case 0xA0:
      // The mask 0xE0 puts A0h-BFh in one case, so F-number, key and rhythm registers are told
      // apart by range here.
      if (reg <= 0xA8) writeA0(reg - 0xA0, value);
      else if (reg >= 0xB0 && reg <= 0xB8) writeB0(reg - 0xB0, value);
      else if (reg == 0xBD) writeBD(value);
      else return;
      break;
    case 0xC0:
      if (reg > 0xC8) return;
      writeC0(reg - 0xC0, value);
      break;
    default: return;
  }
  // Reached only by accepted writes; the ignored ones have returned, so value() keeps reporting
  // what the register held before.
  regs_[reg] = value;
}

// 01h:   7  6   5    4..0
//      +----+---+---+------+
//      |test|WSE|   test   |   WSE 1: E0h-F5h choose the waveform; 0: every operator sine
//      +----+---+---+------+
void Registers::write01(std::uint8_t v) {
  wse_ = (v & 0x20) != 0;
  // The WS fields are kept while WSE is off, so turning it on brings back waveforms written
  // earlier.
  for (int s = 0; s < 18; ++s) updateWave(s);
}

// 08h:   7   6    5..0
//      +---+---+------+
//      |CSM|NTS|  -   |   NTS picks F-number bit 8 (1) or bit 9 (0) for the key code
//      +---+---+------+
void Registers::write08(std::uint8_t v) {
  csm_ = (v & 0x80) != 0;
  nts_ = (v & 0x40) != 0;
  // NTS feeds the key code of all rates. A CSM pulse still running needs nothing here: the next
  // advanceTimers() ends it and refreshes the keys.
  for (int s = 0; s < 18; ++s) updateRates(s);
}

// 20h-35h:  7    6    5    4   3..0
//         +----+----+----+----+------+
//         | AM |VIB |EGT |KSR | MULT |
//         +----+----+----+----+------+
void Registers::write20(int slot, std::uint8_t v) {
  OperatorRegisters& op = ops_[static_cast<std::size_t>(slot)];
  op.am = (v & 0x80) != 0;
  op.vib = (v & 0x40) != 0;
  op.egt = (v & 0x20) != 0;
  op.ksr = (v & 0x10) != 0;
  op.mult2 = multiplierTimesTwo[v & 15];
  // All ones or all zeros, so the sample loop can AND it with the tremolo value instead of
  // branching.
  op.amMask = op.am ? -1 : 0;
  updateIncrement(slot);
  updateRates(slot);
}

// 40h-55h:  7..6   5..0
//         +------+------+
//         | KSL  |  TL  |   KSL bits as written: 00 0, 01 3 dB/oct, 10 1.5 dB/oct, 11 6 dB/oct
//         +------+------+
void Registers::write40(int slot, std::uint8_t v) {
  OperatorRegisters& op = ops_[static_cast<std::size_t>(slot)];
  op.ksl = static_cast<std::uint8_t>(v >> 6);
  op.tl = static_cast<std::uint8_t>(v & 0x3F);
  updateKeyScaleLevel(slot);
}

// 60h-75h:  7..4   3..0
//         +------+------+
//         |  AR  |  DR  |
//         +------+------+
void Registers::write60(int slot, std::uint8_t v) {
  OperatorRegisters& op = ops_[static_cast<std::size_t>(slot)];
  op.ar = static_cast<std::uint8_t>(v >> 4);
  op.dr = static_cast<std::uint8_t>(v & 15);
  updateRates(slot);
}

// 80h-95h:  7..4   3..0
//         +------+------+
//         |  SL  |  RR  |   SL 15 means 93 dB (target 31), not 45
//         +------+------+
void Registers::write80(int slot, std::uint8_t v) {
  OperatorRegisters& op = ops_[static_cast<std::size_t>(slot)];
  op.sl = static_cast<std::uint8_t>(v >> 4);
  op.rr = static_cast<std::uint8_t>(v & 15);
  // Compared with env >> 4, so SL 3 ends decay at env 48, and 31 is reached only at env 496, near
  // the 511 maximum.
  op.sustainTarget = op.sl == 15 ? 31 : op.sl;
  updateRates(slot);
}

// E0h-F5h:  7..2   1..0
//         +------+------+
//         |  -   |  WS  |   only heard while WSE (01h bit 5) is set
//         +------+------+
void Registers::writeE0(int slot, std::uint8_t v) {
  ops_[static_cast<std::size_t>(slot)].ws = static_cast<std::uint8_t>(v & 3);
  updateWave(slot);
}

// A0h-A8h:  7..0
//         +-------------+
//         | F-number 7-0|
//         +-------------+
void Registers::writeA0(int ch, std::uint8_t v) {
  ChannelRegisters& c = channels_[static_cast<std::size_t>(ch)];
  // Only the low 8 bits change. Pitch follows at once, with bits 9-8 as last written to B0h-B8h.
  c.fnum = (c.fnum & 0x300) | v;
  updateChannel(ch);
}

// B0h-B8h:  7..6   5    4..2    1..0
//         +------+----+-------+------+
//         |  -   |KON | BLOCK |F 9-8 |
//         +------+----+-------+------+
void Registers::writeB0(int ch, std::uint8_t v) {
  ChannelRegisters& c = channels_[static_cast<std::size_t>(ch)];
  c.fnum = (c.fnum & 0xFF) | (static_cast<std::uint32_t>(v & 3) << 8);
  c.block = (v >> 2) & 7u;
  c.kon = (v & 0x20) != 0;
  updateChannel(ch);
  updateKeys();
}

// C0h-C8h:  7..4   3..1   0
//         +------+------+---+
//         |  -   |  FB  |CNT|   CNT 0: FM, 1: both operators heard
//         +------+------+---+
void Registers::writeC0(int ch, std::uint8_t v) {
  ChannelRegisters& c = channels_[static_cast<std::size_t>(ch)];
  const std::uint32_t fb = (v >> 1) & 7u;
  // The shift applied to the sum of the last two modulator outputs: FB 1 gives 8, the weakest, and
  // FB 7 gives 2. 0 means no feedback, so readers must test for it before shifting.
  c.fbShift = fb == 0 ? 0 : 9 - fb;
  c.additive = (v & 1) != 0;
}

// BDh:   7    6    5    4   3   2    1   0
//      +----+----+----+---+---+---+----+---+
//      |DAM |DVB |RHY |BD |SD |TOM|CY  |HH |
//      +----+----+----+---+---+---+----+---+
void Registers::writeBD(std::uint8_t v) {
  dam_ = (v & 0x80) != 0;
  const bool dvb = (v & 0x40) != 0;
  rhythm_ = (v & 0x20) != 0;
  rhythmKeys_ = static_cast<std::uint8_t>(v & 0x1F);
  // Depth matters only to the increments, so they are recomputed only when it changes; the keys
  // below are refreshed on each write.
  if (dvb != dvb_) {
    dvb_ = dvb;
    for (int s = 0; s < 18; ++s) updateIncrement(s);
  }
  updateKeys();
}

// ---------------------------------------------------------------------------------------
// Derived values

void Registers::updateIncrement(int slot) {
  OperatorRegisters& op = ops_[static_cast<std::size_t>(slot)];
  const ChannelRegisters& c = channels_[static_cast<std::size_t>(channelOfSlot(slot))];
  std::uint32_t f = c.fnum;
  // Vibrato shifts the F-number before block and multiplier apply. The sum is made in int so that
  // a negative offset lowers it.
  if (op.vib) f = static_cast<std::uint32_t>(static_cast<int>(f) + vibratoOffset(f, vibratoPos_, dvb_));
  op.inc = phaseIncrement(f, c.block, op.mult2);
}

void Registers::updateKeyScaleLevel(int slot) {
  OperatorRegisters& op = ops_[static_cast<std::size_t>(slot)];
  const ChannelRegisters& c = channels_[static_cast<std::size_t>(channelOfSlot(slot))];
  // TL 63 contributes 252 of the 511 range. The total is not clamped here; stepOperator() does
  // that after adding envelope and tremolo.
  op.attBase = 4 * op.tl + static_cast<std::int32_t>(kslAttenuation(c.fnum, c.block, op.ksl));
}

void Registers::updateRates(int slot) {
  OperatorRegisters& op = ops_[static_cast<std::size_t>(slot)];
  const ChannelRegisters& c = channels_[static_cast<std::size_t>(channelOfSlot(slot))];
  const std::uint32_t noteBit = nts_ ? (c.fnum >> 8) & 1 : (c.fnum >> 9) & 1;
  // Runs from 0 to 15. Block 4 with the note bit set gives 9, which adds 9 to the rates with KSR
  // on and 9 >> 2 = 2 with it off.
  const std::uint32_t keyCode = 2 * c.block + noteBit;
  const std::uint32_t k = op.ksr ? keyCode : keyCode >> 2;
  // A register rate of 0 stays 0 whatever the key code, while high ones saturate: 4 * 15 + 9 = 69
  // becomes 63.
  const auto effective = [k](std::uint32_t r) -> std::uint8_t {
    return r == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(63, 4 * r + k));
  };
  op.rate[static_cast<std::size_t>(EgState::attack)] = effective(op.ar);
  op.rate[static_cast<std::size_t>(EgState::decay)] = effective(op.dr);
  // With EGT set, rate 0 holds the sustain level while the key is down; otherwise the level goes
  // on falling at the release rate.
  op.rate[static_cast<std::size_t>(EgState::sustain)] = op.egt ? 0 : effective(op.rr);
  op.rate[static_cast<std::size_t>(EgState::release)] = effective(op.rr);
}

void Registers::updateWave(int slot) {
  OperatorRegisters& op = ops_[static_cast<std::size_t>(slot)];
  op.waveform = wse_ ? op.ws : 0;
  op.wave = tables().wave[op.waveform].data();
}

void Registers::updateChannel(int ch) {
  const int mod = modulatorSlot(ch);
  // Channel 4 has its modulator in slot 7 and its carrier in slot 10. Both share the channel's
  // pitch.
  for (int slot : {mod, mod + 3}) {
    updateIncrement(slot);
    updateKeyScaleLevel(slot);
    updateRates(slot);
  }
}

void Registers::updateKeys() {
  // Rhythm key bits per slot 12-17: BD keys both operators of channel 6.
  static constexpr std::array<std::uint8_t, 6> rhythmBit = {0x10, 0x01, 0x04, 0x10, 0x08, 0x02};
  // Rebuilds all key inputs from their sources, so releasing one source leaves an operator keyed
  // while another still holds it. Clearing RHY drops the drum keys even if their bits remain set.
  for (int s = 0; s < 18; ++s) {
    bool key = channels_[static_cast<std::size_t>(channelOfSlot(s))].kon || csmPulse_;
    if (rhythm_ && s >= 12) key = key || (rhythmKeys_ & rhythmBit[static_cast<std::size_t>(s - 12)]) != 0;
    ops_[static_cast<std::size_t>(s)].key = key;
  }
}

void Registers::advanceVibrato() {
  vibratoPos_ = (vibratoPos_ + 1) & 7;
  for (int s = 0; s < 18; ++s)
    if (ops_[static_cast<std::size_t>(s)].vib) updateIncrement(s);
}

// The waveform enable (01h) and the rhythm and depth bits (BDh, 08h) first, as the others'
// derived values depend on them; the timers' registers are put back as they stood, not
// written, since a write to 04h would start or clear them.
Registers Registers::restored(const std::array<std::uint8_t, 256>& values, int vibratoStep, bool csmPulse,
                              const Timers& timers) {
  Registers r;
  // Set ahead of the writes because they compute increments and key inputs from these two.
  r.vibratoPos_ = vibratoStep & 7;
  r.csmPulse_ = csmPulse;
  r.write(0x01, values[0x01]);
  r.write(0x08, values[0x08]);
  r.write(0xBD, values[0xBD]);
  // Operator registers come before the F-numbers, so their first derived values use pitch 0; the
  // later A0h-B8h writes recompute them with the final pitch.
  for (int reg = 0x20; reg < 0x100; ++reg)
    if (reg != 0xBD) r.write(static_cast<std::uint8_t>(reg), values[static_cast<std::size_t>(reg)]);
  for (std::size_t reg = 0x02; reg <= 0x04; ++reg) r.regs_[reg] = values[reg];
  r.timers_ = timers;
  r.updateKeys();
  return r;
}

}  // namespace bravik::opl2
