/*
 * Computes the output of an OPL2 sound chip one sample at a time, in a direct form. Register
 * writes are decoded into operator and channel fields, and the update functions at once turn these
 * into derived values: phase increment, base attenuation, envelope rates, waveform and key state.
 * The sample loop reads those derived values, so a change to a field must be followed by the
 * matching update. Each sample runs the channels first and then advances the shared counters, so
 * all operators of one sample see the same tremolo, noise and envelope clock.
 */
#include "platform/opl2_reference_model.h"

#include <algorithm>
#include <bit>

namespace bravik::platform::reference {

using opl2::EgState;

namespace {

// The phase has 19 bits; the upper ten, taken with a shift by 9, index the 1024 entries of a
// waveform.
constexpr std::uint32_t phaseMask = (1u << 19) - 1;

// Slots come in groups of six, three modulators and then their carriers: channel 4 has its
// modulator in slot 7 and its carrier three further on, in slot 10.
constexpr int modulatorSlot(int ch) { return (ch / 3) * 6 + ch % 3; }

// Level to amplitude through the exponent ROM: one's complement for the negative half, exact
// 0 for the silent quarters of waveforms 1 and 3. Any attenuation of 384 or more leaves only
// the sign.
inline std::int32_t waveOutput(const opl2::Tables& t, const std::uint16_t* wave, std::uint32_t p,
                               std::int32_t att) {
  // The mask wraps the sum of phase and modulation, so a negative modulation cast to unsigned
  // still lands on the right entry.
  const std::uint16_t e = wave[p & 1023];
  // Bit 15 is the sign; it becomes 0 or -1, and the XOR with -1 below flips all bits, so a
  // negative zero comes out as -1.
  const std::int32_t negative = -static_cast<std::int32_t>(e >> 15);
  if (att >= 384) return negative;
  // The low eight bits pick the table entry and the rest is a right shift: 32 more steps of
  // attenuation add 256 here, which halves the amplitude.
  const std::int32_t level = (e & 0x7FFF) + (att << 3);
  return (t.expScaled[static_cast<std::size_t>(level & 255)] >> (level >> 8)) ^ negative;
}

}  // namespace

ReferenceOpl2Chip::ReferenceOpl2Chip() : ReferenceOpl2Chip(PowerOn{}) {}

// Assigning a fresh chip resets the counters, timers and noise along with the registers.
void ReferenceOpl2Chip::reset() { *this = ReferenceOpl2Chip(ReferenceOpl2Chip::PowerOn{}); }

// The waveform pointers and rates are derived values, so they are worked out here before the first
// sample reads them.
ReferenceOpl2Chip::ReferenceOpl2Chip(PowerOn) {
  for (int s = 0; s < 18; ++s) {
    updateWave(s);
    updateRates(s);
  }
}

// ---------------------------------------------------------------------------------------
// Register writes

void ReferenceOpl2Chip::writeRegister(std::uint8_t reg, std::uint8_t value) {
  // Negative for an offset without an operator; the per-operator groups then ignore the write. The
  // channel groups don't use it.
  const int slot = opl2::slotOfOffset(reg & 0x1F);
  switch (reg & 0xE0) {
    case 0x00:
      if (reg == 0x01) write01(value);
      else if (reg >= 0x02 && reg <= 0x04) timers_.write(reg, value);
      else if (reg == 0x08) write08(value);
      else return;
      break;
    case 0x20: if (slot < 0) return; write20(slot, value); break;
    case 0x40: if (slot < 0) return; write40(slot, value); break;
    case 0x60: if (slot < 0) return; write60(slot, value); break;
    case 0x80: if (slot < 0) return; write80(slot, value); break;
    case 0xE0: if (slot < 0) return; writeE0(slot, value); break;
    case 0xA0:
      if (reg <= 0xA8) writeA0(reg - 0xA0, value);
      else if (reg >= 0xB0 && reg <= 0xB8) writeB0(reg - 0xB0, value);
      else if (reg == 0xBD) writeBD(value);
      else return;
      break;
    case 0xC0: if (reg > 0xC8) return; writeC0(reg - 0xC0, value); break;
    default: return;
  }
  // Ignored writes have returned by now, so regs_ records accepted ones alone.
  regs_[reg] = value;
}

// 01h:   7  6   5    4..0
//      +----+---+---+------+
//      |test|WSE|   test   |   WSE 1: E0h-F5h choose the waveform; 0: every operator sine
//      +----+---+---+------+
void ReferenceOpl2Chip::write01(std::uint8_t v) {
  wse_ = (v & 0x20) != 0;
  // The operators keep their own waveform choice while WSE is off, so setting it again brings the
  // choice back.
  for (int s = 0; s < 18; ++s) updateWave(s);
}

// 08h:   7   6    5..0
//      +---+---+------+
//      |CSM|NTS|  -   |   NTS picks F-number bit 8 (1) or bit 9 (0) for the key code
//      +---+---+------+
void ReferenceOpl2Chip::write08(std::uint8_t v) {
  csm_ = (v & 0x80) != 0;
  nts_ = (v & 0x40) != 0;
  // NTS enters the key code of all channels, hence the rates of all operators.
  for (int s = 0; s < 18; ++s) updateRates(s);
}

// 20h-35h:  7    6    5    4   3..0
//         +----+----+----+----+------+
//         | AM |VIB |EGT |KSR | MULT |
//         +----+----+----+----+------+
void ReferenceOpl2Chip::write20(int slot, std::uint8_t v) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  op.am = (v & 0x80) != 0;
  op.vib = (v & 0x40) != 0;
  op.egt = (v & 0x20) != 0;
  op.ksr = (v & 0x10) != 0;
  // The multiplier is stored doubled so that the value one half, for MULT 0, stays an integer.
  op.mult2 = opl2::multiplierTimesTwo[v & 15];
  // All ones or all zeros, so stepOperator can add the tremolo with an AND in place of a branch.
  op.amMask = op.am ? -1 : 0;
  updateIncrement(slot);
  updateRates(slot);
}

// 40h-55h:  7..6   5..0
//         +------+------+
//         | KSL  |  TL  |   KSL bits as written: 00 0, 01 3 dB/oct, 10 1.5 dB/oct, 11 6 dB/oct
//         +------+------+
void ReferenceOpl2Chip::write40(int slot, std::uint8_t v) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  op.ksl = static_cast<std::uint8_t>(v >> 6);
  op.tl = static_cast<std::uint8_t>(v & 0x3F);
  updateKeyScaleLevel(slot);
}

// 60h-75h:  7..4   3..0
//         +------+------+
//         |  AR  |  DR  |
//         +------+------+
void ReferenceOpl2Chip::write60(int slot, std::uint8_t v) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  op.ar = static_cast<std::uint8_t>(v >> 4);
  op.dr = static_cast<std::uint8_t>(v & 15);
  updateRates(slot);
}

// 80h-95h:  7..4   3..0
//         +------+------+
//         |  SL  |  RR  |   SL 15 means 93 dB (target 31), not 45
//         +------+------+
void ReferenceOpl2Chip::write80(int slot, std::uint8_t v) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  op.sl = static_cast<std::uint8_t>(v >> 4);
  op.rr = static_cast<std::uint8_t>(v & 15);
  // The target is compared with the envelope divided by 16: SL 3 is met from 48 to 63, and 31 from
  // 496 up.
  op.sustainTarget = op.sl == 15 ? 31 : op.sl;
  updateRates(slot);
}

// E0h-F5h:  7..2   1..0
//         +------+------+
//         |  -   |  WS  |   only heard while WSE (01h bit 5) is set
//         +------+------+
void ReferenceOpl2Chip::writeE0(int slot, std::uint8_t v) {
  ops_[static_cast<std::size_t>(slot)].ws = static_cast<std::uint8_t>(v & 3);
  updateWave(slot);
}

// A0h-A8h:  7..0
//         +-------------+
//         | F-number 7-0|
//         +-------------+
void ReferenceOpl2Chip::writeA0(int ch, std::uint8_t v) {
  Channel& c = channels_[static_cast<std::size_t>(ch)];
  // Keeps the two high bits from the last B0h write: 0x2AE becomes 0x241 after a write of 0x41.
  // The pitch thus passes through a mixed value between the two writes.
  c.fnum = (c.fnum & 0x300) | v;
  updateChannel(ch);
}

// B0h-B8h:  7..6   5    4..2    1..0
//         +------+----+-------+------+
//         |  -   |KON | BLOCK |F 9-8 |
//         +------+----+-------+------+
void ReferenceOpl2Chip::writeB0(int ch, std::uint8_t v) {
  Channel& c = channels_[static_cast<std::size_t>(ch)];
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
void ReferenceOpl2Chip::writeC0(int ch, std::uint8_t v) {
  Channel& c = channels_[static_cast<std::size_t>(ch)];
  const std::uint32_t fb = (v >> 1) & 7u;
  // The shift applies to the sum of the last two modulator outputs: FB 7 gives 2, FB 1 gives 8.
  // Zero is free to mean no feedback, since real shifts start at 2.
  c.fbShift = fb == 0 ? 0 : 9 - fb;
  c.additive = (v & 1) != 0;
}

// BDh:   7    6    5    4   3   2    1   0
//      +----+----+----+---+---+---+----+---+
//      |DAM |DVB |RHY |BD |SD |TOM|CY  |HH |
//      +----+----+----+---+---+---+----+---+
void ReferenceOpl2Chip::writeBD(std::uint8_t v) {
  dam_ = (v & 0x80) != 0;
  const bool dvb = (v & 0x40) != 0;
  rhythm_ = (v & 0x20) != 0;
  rhythmKeys_ = static_cast<std::uint8_t>(v & 0x1F);
  // Vibrato depth is the one bit here that feeds the increments, so they are recomputed when it
  // changes.
  if (dvb != dvb_) {
    dvb_ = dvb;
    for (int s = 0; s < 18; ++s) updateIncrement(s);
  }
  updateKeys();
}

// ---------------------------------------------------------------------------------------
// Derived values

void ReferenceOpl2Chip::updateIncrement(int slot) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  const Channel& c = channels_[static_cast<std::size_t>(opl2::channelOfSlot(slot))];
  std::uint32_t f = c.fnum;
  // The offset can be negative, so the sum is made in signed arithmetic. It depends on the vibrato
  // position, which is why advanceGlobals calls this again at each new position.
  if (op.vib) f = static_cast<std::uint32_t>(static_cast<int>(f) + opl2::vibratoOffset(f, vibratoPos_, dvb_));
  op.inc = opl2::phaseIncrement(f, c.block, op.mult2);
}

void ReferenceOpl2Chip::updateKeyScaleLevel(int slot) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  const Channel& c = channels_[static_cast<std::size_t>(opl2::channelOfSlot(slot))];
  // One step of TL equals four envelope steps, so TL 63 adds 252.
  op.attBase = 4 * op.tl + static_cast<std::int32_t>(opl2::kslAttenuation(c.fnum, c.block, op.ksl));
}

void ReferenceOpl2Chip::updateRates(int slot) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  const Channel& c = channels_[static_cast<std::size_t>(opl2::channelOfSlot(slot))];
  // Example: block 4 and F-number 0x2AE with NTS 0 take bit 9, which is 1, for a key code of 9.
  // With KSR set k is 9, otherwise 2, so AR 10 gives an effective rate of 49 or 42.
  const std::uint32_t noteBit = nts_ ? (c.fnum >> 8) & 1 : (c.fnum >> 9) & 1;
  const std::uint32_t keyCode = 2 * c.block + noteBit;
  const std::uint32_t k = op.ksr ? keyCode : keyCode >> 2;
  // A register rate of 0 stays 0 whatever the key code, so that phase stands still; the cap at 63
  // matters at the top, where 15 with k 15 would give 75.
  const auto effective = [k](std::uint32_t r) -> std::uint8_t {
    return r == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(63, 4 * r + k));
  };
  op.rate[static_cast<std::size_t>(EgState::attack)] = effective(op.ar);
  op.rate[static_cast<std::size_t>(EgState::decay)] = effective(op.dr);
  // With EGT set the level holds while the key is down; without it the sound goes on fading at the
  // release rate.
  op.rate[static_cast<std::size_t>(EgState::sustain)] = op.egt ? 0 : effective(op.rr);
  op.rate[static_cast<std::size_t>(EgState::release)] = effective(op.rr);
}

void ReferenceOpl2Chip::updateWave(int slot) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  // Points into the shared tables, which the chip does not own.
  op.wave = opl2::tables().wave[wse_ ? op.ws : 0].data();
}

void ReferenceOpl2Chip::updateChannel(int ch) {
  const int mod = modulatorSlot(ch);
  // F-number and block act on both operators, and all three derived values depend on them.
  for (int slot : {mod, mod + 3}) {
    updateIncrement(slot);
    updateKeyScaleLevel(slot);
    updateRates(slot);
  }
}

void ReferenceOpl2Chip::updateKeys() {
  // Rhythm key bits per slot 12-17: BD keys both operators of channel 6.
  static constexpr std::array<std::uint8_t, 6> rhythmBit = {0x10, 0x01, 0x04, 0x10, 0x08, 0x02};
  for (int s = 0; s < 18; ++s) {
    bool key = channels_[static_cast<std::size_t>(opl2::channelOfSlot(s))].kon || csmPulse_;
    // In rhythm mode a drum bit is joined with the channel's KON bit, so either one keeps the
    // operator keyed.
    if (rhythm_ && s >= 12) key = key || (rhythmKeys_ & rhythmBit[static_cast<std::size_t>(s - 12)]) != 0;
    // This sets a level alone; envelopeStep finds the edge. A key released and pressed again
    // between two samples therefore starts no new attack.
    ops_[static_cast<std::size_t>(s)].key = key;
  }
}

// ---------------------------------------------------------------------------------------
// The sample loop

// One sample of the envelope generator; returns true on a key-on edge (the phase resets).
bool ReferenceOpl2Chip::envelopeStep(Operator& op, const std::uint8_t* steps) {
  // A held key in the release state means a new note, and this sample already uses the attack
  // rate.
  const bool edge = op.key && op.state == EgState::release;
  const int rate = op.rate[static_cast<std::size_t>(edge ? EgState::attack : op.state)];
  const int s = steps[rate];
  // The decisions below use the level from the start of the sample, even where env has just been
  // overwritten.
  const int start = op.env;
  // Effective rates of 60 and up attack at once, on the edge. An attack already under way makes no
  // progress at such a rate, as its step below is excluded.
  if (edge && (rate >> 2) == 15) op.env = 0;
  // From 504 up a fading envelope snaps to 511, full silence, and takes no further step.
  const bool off = start >= 504 && op.state != EgState::attack && !edge;
  if (off) op.env = 511;
  switch (op.state) {
    case EgState::attack:
      if (start == 0) {
        op.state = EgState::decay;
      } else if (op.key && s > 0 && (rate >> 2) != 15) {
        // The complement is -(env + 1), so the step shrinks as the level nears 0: with s 1, 511
        // moves by -64 to 447. The arithmetic shift rounds down, so 1 still moves by -1 and
        // reaches 0.
        op.env += (~op.env) >> (4 - s);
      }
      break;
    case EgState::decay:
      // A test for equality: if SL is changed to a level already passed, the decay runs on.
      if ((start >> 4) == op.sustainTarget) {
        op.state = EgState::sustain;
        break;
      }
      [[fallthrough]];
    default:
      // The other states fade in a straight line, by 1, 2 or 4 for s of 1, 2 or 3. An edge is left
      // out because s then belongs to the attack rate.
      if (!off && !edge && s > 0) op.env += 1 << (s - 1);
      break;
  }
  if (edge) op.state = EgState::attack;
  // Comes last so that a released key overrides any state chosen above; the new state counts from
  // the next sample.
  if (!op.key) op.state = EgState::release;
  return edge;
}

// Attenuation for this sample's output (from the envelope as it ended the last sample), then
// the envelope and phase advance; returns the phase for this sample's output.
inline std::uint32_t ReferenceOpl2Chip::stepOperator(Operator& op, const std::uint8_t* steps,
                                            std::int32_t& att) {
  att = std::min<std::int32_t>(511, op.env + op.attBase + (tremolo_ & op.amMask));
  bool edge = false;
  // A released, silent operator without a key would come out unchanged, so the step is skipped.
  // Its phase still advances, which rhythm mode relies on for slots 13 and 17.
  if (op.key || op.env != 511 || op.state != EgState::release) edge = envelopeStep(op, steps);
  // Read before the reset, so the sample of the key-on still sounds at the old phase and the next
  // one at a single increment.
  const std::uint32_t phase = op.phase >> 9;
  if (edge) op.phase = 0;
  op.phase = (op.phase + op.inc) & phaseMask;
  return phase;
}

std::int32_t ReferenceOpl2Chip::melodicChannel(Channel& ch, Operator& mod, Operator& car,
                                      const std::uint8_t* steps) {
  const opl2::Tables& t = opl2::tables();
  std::int32_t att = 0;
  // Uses the modulator's last two outputs, before this sample's output exists.
  const std::int32_t feedback = ch.fbShift == 0 ? 0 : (ch.m1 + ch.m2) >> ch.fbShift;
  const std::uint32_t mphase = stepOperator(mod, steps, att);
  const std::int32_t m = waveOutput(t, mod.wave, mphase + static_cast<std::uint32_t>(feedback), att);
  // The carrier hears the modulator of the previous sample (the OPL2's one-sample delay).
  const std::uint32_t cphase = stepOperator(car, steps, att);
  std::int32_t out = 0;
  if (ch.additive) {
    out = ch.m1 + waveOutput(t, car.wave, cphase, att);
  } else {
    out = waveOutput(t, car.wave, cphase + static_cast<std::uint32_t>(ch.m1), att);
  }
  // The history moves after the carrier has used m1, and m2 must take the old value before m1 is
  // replaced.
  ch.m2 = ch.m1;
  ch.m1 = m;
  return out;
}

// Channels 6-8 in rhythm mode: bass drum, hi-hat + snare, tom-tom + cymbal, each voice
// doubled. The hi-hat, snare and cymbal replace their phase by one derived from the phases of
// the channel 7 modulator and the channel 8 carrier and the noise bit.
std::int32_t ReferenceOpl2Chip::rhythmChannels(const std::uint8_t* steps) {
  const opl2::Tables& t = opl2::tables();
  std::int32_t att = 0;
  // Both phases are read before any operator steps, so the three voices share one moment.
  const std::uint32_t h = ops_[13].phase >> 9;
  const std::uint32_t tc = ops_[17].phase >> 9;
  const std::uint32_t z = noise_ & 1;
  const std::uint32_t x = (((h >> 2) ^ (h >> 7)) | ((h >> 3) ^ (tc >> 5)) | ((tc >> 3) ^ (tc >> 5))) & 1;
  const std::uint32_t h8 = (h >> 8) & 1;

  // Bass drum: a normal two-operator voice of which only the carrier is heard.
  Channel& bd = channels_[6];
  const std::int32_t feedback = bd.fbShift == 0 ? 0 : (bd.m1 + bd.m2) >> bd.fbShift;
  const std::uint32_t mphase = stepOperator(ops_[12], steps, att);
  const std::int32_t m = waveOutput(t, ops_[12].wave, mphase + static_cast<std::uint32_t>(feedback), att);
  const std::uint32_t cphase = stepOperator(ops_[15], steps, att);
  // With CNT set the bass drum's modulator is dropped, not mixed in as in a melodic channel.
  const std::uint32_t modulation = bd.additive ? 0 : static_cast<std::uint32_t>(bd.m1);
  std::int32_t sum = waveOutput(t, ops_[15].wave, cphase + modulation, att);
  bd.m2 = bd.m1;
  bd.m1 = m;

  // The returned phase is not needed, but the call advances envelope and phase and sets att, which
  // must be used before the next call overwrites it.
  stepOperator(ops_[13], steps, att);
  // Four phases are possible: x 1 gives 0x2D0 or 0x234 for noise 0 or 1, and x 0 gives 0x034 or
  // 0x0D0.
  const std::int32_t hh = waveOutput(t, ops_[13].wave, (x << 9) | ((x ^ z) != 0 ? 0xD0u : 0x34u), att);
  stepOperator(ops_[16], steps, att);
  // The top two phase bits alone vary: h8 1 gives 0x300 or 0x200 for noise 0 or 1.
  sum += waveOutput(t, ops_[16].wave, (h8 << 9) | ((h8 ^ z) << 8), att);
  const std::uint32_t tphase = stepOperator(ops_[14], steps, att);
  const std::int32_t tom = waveOutput(t, ops_[14].wave, tphase, att);
  stepOperator(ops_[17], steps, att);
  sum += waveOutput(t, ops_[17].wave, (x << 9) | 0x80u, att);
  sum += hh + tom;
  // Keeps the modulator history of channels 7 and 8 current, so their feedback continues from it
  // once rhythm mode ends.
  for (std::size_t c : {std::size_t{7}, std::size_t{8}}) {
    channels_[c].m2 = channels_[c].m1;
    channels_[c].m1 = c == 7 ? hh : tom;
  }
  return 2 * sum;
}

void ReferenceOpl2Chip::advanceGlobals() {
  const std::uint64_t n = position_;
  if ((n & 1) != 0) {
    // Every second sample, egA_ takes one more than the count of trailing zero bits: counter 12
    // gives 3. Multiples of 8192 give 0, which keeps the index within 0 to 13 and covers a counter
    // of zero.
    egA_ = (egCounter_ & 8191) == 0 ? 0 : 1 + std::countr_zero(egCounter_);
    egLo_ = static_cast<int>(egCounter_ & 3);
    ++egCounter_;
  }
  if (((n + 1) & 63) == 0) tremoloPos_ = tremoloPos_ == 209 ? 0 : tremoloPos_ + 1;
  // Rises to 105 and falls again over 210 positions of 64 samples each; the peak adds 26 with DAM
  // set, 6 without.
  const int triangle = tremoloPos_ < 105 ? tremoloPos_ : 210 - tremoloPos_;
  tremolo_ = triangle >> (dam_ ? 2 : 4);
  if (((n + 1) & 1023) == 0) {
    vibratoPos_ = (vibratoPos_ + 1) & 7;
    for (int s = 0; s < 18; ++s)
      if (ops_[static_cast<std::size_t>(s)].vib) updateIncrement(s);
  }
  // A 23-bit shift register fed from bits 0 and 14; an all-zero state would never leave zero.
  const std::uint32_t bit = (noise_ ^ (noise_ >> 14)) & 1;
  noise_ = (noise_ >> 1) | (bit << 22);

  // CSM: a timer 1 overflow keys every channel on for one sample.
  const bool pulseWasOn = csmPulse_;
  // The timers must be advanced first: with the operands swapped they would stand still while CSM
  // is off.
  csmPulse_ = timers_.advance() && csm_;
  // Runs at the start and at the end of a pulse, since the keys have to be released again.
  if (csmPulse_ || pulseWasOn) updateKeys();
  ++position_;
}

std::int16_t ReferenceOpl2Chip::generateOne() {
  // One row of envelope steps serves the whole sample, indexed by effective rate. It is chosen
  // before advanceGlobals moves the counters.
  const std::uint8_t* steps =
      opl2::tables().egStep[position_ & 1][static_cast<std::size_t>(egA_)][static_cast<std::size_t>(egLo_)].data();
  std::int32_t sum = 0;
  // In rhythm mode channels 6 to 8 are left to rhythmChannels, so that no operator steps twice.
  const int melodic = rhythm_ ? 6 : 9;
  for (int c = 0; c < melodic; ++c) {
    const auto mod = static_cast<std::size_t>(modulatorSlot(c));
    sum += melodicChannel(channels_[static_cast<std::size_t>(c)], ops_[mod], ops_[mod + 3], steps);
  }
  if (rhythm_) sum += rhythmChannels(steps);
  advanceGlobals();
  // The channels are summed at full width and limited once, so loud passages clip instead of
  // wrapping.
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(sum, -32768, 32767));
}

void ReferenceOpl2Chip::generate(std::span<std::int16_t> out) {
  // Chip time moves by one sample per element, so an empty span changes nothing and split calls
  // give the same output as one long call.
  for (std::int16_t& s : out) s = generateOne();
}

}  // namespace bravik::platform::reference
