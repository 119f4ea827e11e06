#include "platform/opl2_chip.h"

#include <algorithm>
#include <bit>

namespace bravik::platform {

using opl2::EgState;

namespace {

constexpr std::uint32_t phaseMask = (1u << 19) - 1;

constexpr int modulatorSlot(int ch) { return (ch / 3) * 6 + ch % 3; }

// Level to amplitude through the exponent ROM: one's complement for the negative half, exact
// 0 for the silent quarters of waveforms 1 and 3. Any attenuation of 384 or more shifts the
// magnitude (at most 4084) out entirely and leaves only the sign; the level stays below 8192,
// so the shift is always less than 32.
[[gnu::always_inline]] inline std::int32_t waveLevel(const opl2::Tables& t, const std::uint16_t* wave,
                                                   std::uint32_t p, std::int32_t att8) {
  const std::uint16_t e = wave[p & 1023];
  const std::int32_t negative = -static_cast<std::int32_t>(e >> 15);
  return t.magnitude[static_cast<std::size_t>((e & 0x7FFF) + att8)] ^ negative;
}

// The same with the attenuation in units (the rhythm voices' sample-by-sample path).
inline std::int32_t waveOutput(const opl2::Tables& t, const std::uint16_t* wave, std::uint32_t p,
                               std::int32_t att) {
  return waveLevel(t, wave, p, att << 3);
}

// What the floating-point DAC makes of a 16-bit value: |v| < 512 exact, each further octave
// loses one more low bit (up to 6 for 16384-32767), rounding down.
std::int32_t dacValue(std::int32_t v) {
  const std::uint32_t magnitude = static_cast<std::uint32_t>(v < 0 ? ~v : v);  // 0..32767
  const int shift = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 9);
  return (v >> shift) * (1 << shift);
}

}  // namespace

Opl2Chip::Opl2Chip() : Opl2Chip(PowerOn{}) {}

void Opl2Chip::reset() {
  const bool dac = dac_;  // a property of the card, not of the chip's state
  *this = Opl2Chip(Opl2Chip::PowerOn{});
  dac_ = dac;
}

Opl2Chip::Opl2Chip(PowerOn) {
  for (int s = 0; s < 18; ++s) {
    updateWave(s);
    updateRates(s);
  }
}

// ---------------------------------------------------------------------------------------
// Register writes

void Opl2Chip::writeRegister(std::uint8_t reg, std::uint8_t value) {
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
  regs_[reg] = value;
}

// 01h:   7  6   5    4..0
//      +----+---+---+------+
//      |test|WSE|   test   |   WSE 1: E0h-F5h choose the waveform; 0: every operator sine
//      +----+---+---+------+
void Opl2Chip::write01(std::uint8_t v) {
  wse_ = (v & 0x20) != 0;
  for (int s = 0; s < 18; ++s) updateWave(s);
}

// 08h:   7   6    5..0
//      +---+---+------+
//      |CSM|NTS|  -   |   NTS picks F-number bit 8 (1) or bit 9 (0) for the key code
//      +---+---+------+
void Opl2Chip::write08(std::uint8_t v) {
  csm_ = (v & 0x80) != 0;
  nts_ = (v & 0x40) != 0;
  for (int s = 0; s < 18; ++s) updateRates(s);
}

// 20h-35h:  7    6    5    4   3..0
//         +----+----+----+----+------+
//         | AM |VIB |EGT |KSR | MULT |
//         +----+----+----+----+------+
void Opl2Chip::write20(int slot, std::uint8_t v) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  op.am = (v & 0x80) != 0;
  op.vib = (v & 0x40) != 0;
  op.egt = (v & 0x20) != 0;
  op.ksr = (v & 0x10) != 0;
  op.mult2 = opl2::multiplierTimesTwo[v & 15];
  op.amMask = op.am ? -1 : 0;
  updateIncrement(slot);
  updateRates(slot);
}

// 40h-55h:  7..6   5..0
//         +------+------+
//         | KSL  |  TL  |   KSL bits as written: 00 0, 01 3 dB/oct, 10 1.5 dB/oct, 11 6 dB/oct
//         +------+------+
void Opl2Chip::write40(int slot, std::uint8_t v) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  op.ksl = static_cast<std::uint8_t>(v >> 6);
  op.tl = static_cast<std::uint8_t>(v & 0x3F);
  updateKeyScaleLevel(slot);
}

// 60h-75h:  7..4   3..0
//         +------+------+
//         |  AR  |  DR  |
//         +------+------+
void Opl2Chip::write60(int slot, std::uint8_t v) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  op.ar = static_cast<std::uint8_t>(v >> 4);
  op.dr = static_cast<std::uint8_t>(v & 15);
  updateRates(slot);
}

// 80h-95h:  7..4   3..0
//         +------+------+
//         |  SL  |  RR  |   SL 15 means 93 dB (target 31), not 45
//         +------+------+
void Opl2Chip::write80(int slot, std::uint8_t v) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  op.sl = static_cast<std::uint8_t>(v >> 4);
  op.rr = static_cast<std::uint8_t>(v & 15);
  op.sustainTarget = op.sl == 15 ? 31 : op.sl;
  updateRates(slot);
}

// E0h-F5h:  7..2   1..0
//         +------+------+
//         |  -   |  WS  |   only heard while WSE (01h bit 5) is set
//         +------+------+
void Opl2Chip::writeE0(int slot, std::uint8_t v) {
  ops_[static_cast<std::size_t>(slot)].ws = static_cast<std::uint8_t>(v & 3);
  updateWave(slot);
}

// A0h-A8h:  7..0
//         +-------------+
//         | F-number 7-0|
//         +-------------+
void Opl2Chip::writeA0(int ch, std::uint8_t v) {
  Channel& c = channels_[static_cast<std::size_t>(ch)];
  c.fnum = (c.fnum & 0x300) | v;
  updateChannel(ch);
}

// B0h-B8h:  7..6   5    4..2    1..0
//         +------+----+-------+------+
//         |  -   |KON | BLOCK |F 9-8 |
//         +------+----+-------+------+
void Opl2Chip::writeB0(int ch, std::uint8_t v) {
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
void Opl2Chip::writeC0(int ch, std::uint8_t v) {
  Channel& c = channels_[static_cast<std::size_t>(ch)];
  const std::uint32_t fb = (v >> 1) & 7u;
  c.fbShift = fb == 0 ? 0 : 9 - fb;
  c.additive = (v & 1) != 0;
}

// BDh:   7    6    5    4   3   2    1   0
//      +----+----+----+---+---+---+----+---+
//      |DAM |DVB |RHY |BD |SD |TOM|CY  |HH |
//      +----+----+----+---+---+---+----+---+
void Opl2Chip::writeBD(std::uint8_t v) {
  dam_ = (v & 0x80) != 0;
  const bool dvb = (v & 0x40) != 0;
  rhythm_ = (v & 0x20) != 0;
  rhythmKeys_ = static_cast<std::uint8_t>(v & 0x1F);
  if (dvb != dvb_) {
    dvb_ = dvb;
    for (int s = 0; s < 18; ++s) updateIncrement(s);
  }
  updateKeys();
}

// ---------------------------------------------------------------------------------------
// Derived values

void Opl2Chip::updateIncrement(int slot) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  const Channel& c = channels_[static_cast<std::size_t>(opl2::channelOfSlot(slot))];
  std::uint32_t f = c.fnum;
  if (op.vib) f = static_cast<std::uint32_t>(static_cast<int>(f) + opl2::vibratoOffset(f, vibratoPos_, dvb_));
  op.inc = opl2::phaseIncrement(f, c.block, op.mult2);
}

void Opl2Chip::updateKeyScaleLevel(int slot) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  const Channel& c = channels_[static_cast<std::size_t>(opl2::channelOfSlot(slot))];
  op.attBase = 4 * op.tl + static_cast<std::int32_t>(opl2::kslAttenuation(c.fnum, c.block, op.ksl));
}

void Opl2Chip::updateRates(int slot) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  const Channel& c = channels_[static_cast<std::size_t>(opl2::channelOfSlot(slot))];
  const std::uint32_t noteBit = nts_ ? (c.fnum >> 8) & 1 : (c.fnum >> 9) & 1;
  const std::uint32_t keyCode = 2 * c.block + noteBit;
  const std::uint32_t k = op.ksr ? keyCode : keyCode >> 2;
  const auto effective = [k](std::uint32_t r) -> std::uint8_t {
    return r == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(63, 4 * r + k));
  };
  op.rate[static_cast<std::size_t>(EgState::attack)] = effective(op.ar);
  op.rate[static_cast<std::size_t>(EgState::decay)] = effective(op.dr);
  op.rate[static_cast<std::size_t>(EgState::sustain)] = op.egt ? 0 : effective(op.rr);
  op.rate[static_cast<std::size_t>(EgState::release)] = effective(op.rr);
}

void Opl2Chip::updateWave(int slot) {
  Operator& op = ops_[static_cast<std::size_t>(slot)];
  op.wave = opl2::tables().wave[wse_ ? op.ws : 0].data();
}

void Opl2Chip::updateChannel(int ch) {
  const int mod = modulatorSlot(ch);
  for (int slot : {mod, mod + 3}) {
    updateIncrement(slot);
    updateKeyScaleLevel(slot);
    updateRates(slot);
  }
}

void Opl2Chip::updateKeys() {
  // Rhythm key bits per slot 12-17: BD keys both operators of channel 6.
  static constexpr std::array<std::uint8_t, 6> rhythmBit = {0x10, 0x01, 0x04, 0x10, 0x08, 0x02};
  for (int s = 0; s < 18; ++s) {
    bool key = channels_[static_cast<std::size_t>(opl2::channelOfSlot(s))].kon || csmPulse_;
    if (rhythm_ && s >= 12) key = key || (rhythmKeys_ & rhythmBit[static_cast<std::size_t>(s - 12)]) != 0;
    ops_[static_cast<std::size_t>(s)].key = key;
  }
}

// ---------------------------------------------------------------------------------------
// The sample loop

// One sample of the envelope generator; returns true on a key-on edge (the phase resets).
// The attack, the decay/sustain pair and the release are taken apart so that the common
// paths test little; the order of the rules is the chip's (see the envelope notes).
[[gnu::always_inline]] inline bool Opl2Chip::envelopeStep(Operator& op, const std::uint8_t* steps) {
  static constexpr std::array<std::int32_t, 4> unitsOfStep = {0, 1, 2, 4};
  const std::int32_t start = op.env;
  switch (op.state) {
    case EgState::release:
      if (op.key) {  // key-on edge: attack from the current level, instant at rates 60-63
        if ((op.rate[0] >> 2) == 15) op.env = 0;
        op.state = EgState::attack;
        return true;
      }
      op.env = start >= 504 ? 511 : start + unitsOfStep[steps[op.rate[3]]];
      return false;
    case EgState::attack:
      if (start == 0) {
        op.state = EgState::decay;
      } else if (op.key) {
        const int rate = op.rate[0];
        const int s = steps[rate];
        if (s > 0 && (rate >> 2) != 15) op.env = start + ((~start) >> (4 - s));
      }
      break;
    default:  // decay, sustain
      if (start >= 504) op.env = 511;
      if (op.state == EgState::decay && (start >> 4) == op.sustainTarget) {
        op.state = EgState::sustain;
      } else if (start < 504) {
        op.env = start + unitsOfStep[steps[op.rate[static_cast<std::size_t>(op.state)]]];
      }
      break;
  }
  if (!op.key) op.state = EgState::release;
  return false;
}

// Attenuation for this sample's output (from the envelope as it ended the last sample), then
// the envelope and phase advance; returns the phase for this sample's output. An operator
// resting at full attenuation in release with its key off has no envelope work to do.
[[gnu::always_inline]] inline std::uint32_t Opl2Chip::stepOperator(Operator& op, const std::uint8_t* steps,
                                            std::int32_t tremolo, std::int32_t& att) {
  att = std::min<std::int32_t>(511, op.env + op.attBase + (tremolo & op.amMask));
  bool edge = false;
  if (op.key || op.env != 511 || op.state != EgState::release) edge = envelopeStep(op, steps);
  const std::uint32_t phase = op.phase >> 9;
  if (edge) op.phase = 0;
  op.phase = (op.phase + op.inc) & phaseMask;
  return phase;
}

// The envelope and phase of one operator over `length` samples: the attenuation and the
// phase each sample's output uses. These do not depend on any operator's output, so they run
// apart from the feedback chain. The key input is constant within a block, so a key-on edge
// can only come at its first sample and each state's rules run as a loop of their own; the
// rules and their order are those of envelopeStep().
void Opl2Chip::operatorBlock(Operator& op, std::size_t length, const std::uint8_t* const* steps,
                             int maxA, const std::int32_t* tremolo, std::int32_t* att,
                             std::uint32_t* phase) {
  static constexpr std::array<std::int32_t, 4> unitsOfStep = {0, 1, 2, 4};
  const bool key = op.key;
  const bool edge = key && op.state == EgState::release;
  // Phase: the accumulator before each sample's step; a key-on edge restarts it from 0.
  {
    std::uint32_t acc = op.phase;
    const std::uint32_t inc = op.inc;
    std::size_t i = 0;
    if (edge && length > 0) {
      phase[0] = acc >> 9;
      acc = inc & phaseMask;
      i = 1;
    }
    // The accumulator is 19 bits; letting it wrap at 32 and masking the phase instead gives
    // the same top 10 bits.
    for (; i < length; ++i) {
      phase[i] = (acc >> 9) & 1023;
      acc += inc;
    }
    op.phase = acc & phaseMask;
  }

  std::int32_t env = op.env;
  EgState state = op.state;
  if (!key && env == 511 && state == EgState::release) {
    std::fill(att, att + length, 511 << 3);  // resting at full attenuation
    return;
  }
  const std::int32_t attBase = op.attBase;
  const std::int32_t amMask = op.amMask;
  const auto total = [&](std::size_t i) {
    return std::min<std::int32_t>(511, env + attBase + (tremolo[i] & amMask)) << 3;
  };
  // Rates 4-47 step only where the envelope clock's A reaches 12 - rate_hi; when the block's
  // largest A stays below that, the envelope cannot move (nor can a state end but at the
  // first sample), and the attenuation is a plain sum.
  const auto still = [maxA](int rate) { return rate == 0 || ((rate >> 2) < 12 && (rate >> 2) + maxA < 12); };
  const auto fillConstant = [&](std::size_t from) {
    const std::int32_t level = env + attBase;
    for (std::size_t k = from; k < length; ++k)
      att[k] = std::min<std::int32_t>(511, level + (tremolo[k] & amMask)) << 3;
  };
  std::size_t i = 0;
  if (edge && length > 0) {  // attack from the current level, instant at rates 60-63
    att[0] = total(0);
    if ((op.rate[0] >> 2) == 15) env = 0;
    state = EgState::attack;
    i = 1;
  }
  while (i < length) {
    if (!key && state != EgState::release) {
      // The sample in which a key-off is first seen: this state's rules, then release.
      Operator one = op;
      one.env = env;
      one.state = state;
      att[i] = total(i);
      envelopeStep(one, steps[i]);
      env = one.env;
      state = one.state;
      ++i;
      continue;
    }
    switch (state) {
      case EgState::attack: {
        const int rate = op.rate[0];
        const bool moves = (rate >> 2) != 15;
        if (still(rate) || !moves) {
          att[i] = total(i);
          if (env == 0) {
            state = EgState::decay;
            ++i;
            break;
          }
          fillConstant(i + 1);
          i = length;
          break;
        }
        for (; i < length; ++i) {
          att[i] = total(i);
          if (env == 0) {
            state = EgState::decay;
            ++i;
            break;
          }
          const int s = steps[i][rate];
          if (s > 0 && moves) env += (~env) >> (4 - s);
        }
        break;
      }
      case EgState::decay: {
        const int rate = op.rate[1];
        const std::int32_t target = op.sustainTarget;
        if (still(rate)) {
          att[i] = total(i);
          const std::int32_t start = env;
          if (start >= 504) env = 511;
          ++i;
          if ((start >> 4) == target) {
            state = EgState::sustain;
          } else {
            fillConstant(i);
            i = length;
          }
          break;
        }
        for (; i < length; ++i) {
          att[i] = total(i);
          const std::int32_t start = env;
          if (start >= 504) env = 511;
          if ((start >> 4) == target) {
            state = EgState::sustain;
            ++i;
            break;
          }
          if (start < 504) env = start + unitsOfStep[steps[i][rate]];
        }
        break;
      }
      default: {  // sustain with the key on, release with it off: no way out within the block
        const int rate = op.rate[static_cast<std::size_t>(state)];
        if (still(rate)) {
          att[i] = total(i);
          if (env >= 504) env = 511;
          fillConstant(i + 1);
          i = length;
          break;
        }
        for (; i < length; ++i) {
          att[i] = total(i);
          env = env >= 504 ? 511 : env + unitsOfStep[steps[i][rate]];
        }
        break;
      }
    }
  }
  op.env = env;
  op.state = state;
}

// Channels 6-8 in rhythm mode: bass drum, hi-hat + snare, tom-tom + cymbal, each voice
// doubled. The hi-hat, snare and cymbal replace their phase by one derived from the phases of
// the channel 7 modulator and the channel 8 carrier and the noise bit.
std::int32_t Opl2Chip::rhythmChannels(const std::uint8_t* steps, std::int32_t tremolo,
                                      std::uint32_t noise) {
  const opl2::Tables& t = *tables_;
  std::int32_t att = 0;
  const std::uint32_t h = ops_[13].phase >> 9;
  const std::uint32_t tc = ops_[17].phase >> 9;
  const std::uint32_t z = noise & 1;
  const std::uint32_t x = (((h >> 2) ^ (h >> 7)) | ((h >> 3) ^ (tc >> 5)) | ((tc >> 3) ^ (tc >> 5))) & 1;
  const std::uint32_t h8 = (h >> 8) & 1;

  // Bass drum: a normal two-operator voice of which only the carrier is heard.
  Channel& bd = channels_[6];
  const std::int32_t feedback = bd.fbShift == 0 ? 0 : (bd.m1 + bd.m2) >> bd.fbShift;
  const std::uint32_t mphase = stepOperator(ops_[12], steps, tremolo, att);
  const std::int32_t m = waveOutput(t, ops_[12].wave, mphase + static_cast<std::uint32_t>(feedback), att);
  const std::uint32_t cphase = stepOperator(ops_[15], steps, tremolo, att);
  const std::uint32_t modulation = bd.additive ? 0 : static_cast<std::uint32_t>(bd.m1);
  std::int32_t sum = waveOutput(t, ops_[15].wave, cphase + modulation, att);
  bd.m2 = bd.m1;
  bd.m1 = m;

  stepOperator(ops_[13], steps, tremolo, att);
  const std::int32_t hh = waveOutput(t, ops_[13].wave, (x << 9) | ((x ^ z) != 0 ? 0xD0u : 0x34u), att);
  stepOperator(ops_[16], steps, tremolo, att);
  sum += waveOutput(t, ops_[16].wave, (h8 << 9) | ((h8 ^ z) << 8), att);
  const std::uint32_t tphase = stepOperator(ops_[14], steps, tremolo, att);
  const std::int32_t tom = waveOutput(t, ops_[14].wave, tphase, att);
  stepOperator(ops_[17], steps, tremolo, att);
  sum += waveOutput(t, ops_[17].wave, (x << 9) | 0x80u, att);
  sum += hh + tom;
  for (std::size_t c : {std::size_t{7}, std::size_t{8}}) {
    channels_[c].m2 = channels_[c].m1;
    channels_[c].m1 = c == 7 ? hh : tom;
  }
  return 2 * sum;
}

const std::uint8_t* Opl2Chip::envelopeSteps() const {
  return tables_->egStep[position_ & 1][static_cast<std::size_t>(egA_)][static_cast<std::size_t>(egLo_)].data();
}

// The end of one sample for the envelope clock, the tremolo, the noise and the sample count.
void Opl2Chip::advanceCounters() {
  const std::uint64_t n = position_;
  if ((n & 1) != 0) {
    egA_ = (egCounter_ & 8191) == 0 ? 0 : 1 + std::countr_zero(egCounter_);
    egLo_ = static_cast<int>(egCounter_ & 3);
    ++egCounter_;
  }
  if (((n + 1) & 63) == 0) tremoloPos_ = tremoloPos_ == 209 ? 0 : tremoloPos_ + 1;
  const int triangle = tremoloPos_ < 105 ? tremoloPos_ : 210 - tremoloPos_;
  tremolo_ = triangle >> (dam_ ? 2 : 4);
  const std::uint32_t bit = (noise_ ^ (noise_ >> 14)) & 1;
  noise_ = (noise_ >> 1) | (bit << 22);

  ++position_;
}

// The timers over `length` samples just rendered. CSM: a timer 1 overflow keys every channel
// on for the next sample (blocks are one sample long while CSM is on or a pulse is running).
void Opl2Chip::advanceTimers(std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const bool pulseWasOn = csmPulse_;
    csmPulse_ = timers_.advance() && csm_;
    if (csmPulse_ || pulseWasOn) updateKeys();
  }
}

// After every 1024th sample the vibrato moves on and every operator using it changes pitch.
void Opl2Chip::advanceVibrato() {
  if ((position_ & 1023) != 0) return;
  vibratoPos_ = (vibratoPos_ + 1) & 7;
  for (int s = 0; s < 18; ++s)
    if (ops_[static_cast<std::size_t>(s)].vib) updateIncrement(s);
}

std::int16_t Opl2Chip::generateOne() {
  std::int16_t sample = 0;
  generateBlock(std::span<std::int16_t>(&sample, 1));
  return sample;
}

// Up to blockSize samples in which nothing but the sample clock changes. The per-sample global
// values are worked out first; then every operator's envelope and phase over the block; then
// the nine modulators sample by sample side by side (their feedback chains are independent, so
// the processor overlaps them); then the carriers, which only need the modulator outputs.
void Opl2Chip::generateBlock(std::span<std::int16_t> out) {
  const std::size_t length = out.size();
  std::array<const std::uint8_t*, blockSize> steps;
  std::array<std::int32_t, blockSize> tremolo;
  const std::uint32_t noise = noise_;
  int maxA = 0;  // the largest A any odd sample of the block uses
  for (std::size_t i = 0; i < length; ++i) {
    if ((position_ & 1) != 0) maxA = std::max(maxA, egA_);
    steps[i] = envelopeSteps();
    tremolo[i] = tremolo_;
    advanceCounters();
  }
  const std::size_t channels = rhythm_ ? 6 : 9;
  // Per channel: [0] modulator, [1] carrier.
  std::array<std::array<std::array<std::int32_t, blockSize>, 2>, 9> att;
  std::array<std::array<std::array<std::uint32_t, blockSize>, 2>, 9> phase;
  for (std::size_t c = 0; c < channels; ++c) {
    const auto mod = static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)));
    operatorBlock(ops_[mod], length, steps.data(), maxA, tremolo.data(), att[c][0].data(), phase[c][0].data());
    operatorBlock(ops_[mod + 3], length, steps.data(), maxA, tremolo.data(), att[c][1].data(),
                  phase[c][1].data());
  }

  // Modulator outputs: m[c][i + 2] is channel c's output of sample i; [0], [1] the two before.
  // Without feedback a modulator's samples are independent of each other; with it, the
  // channels with feedback run side by side so that their chains overlap.
  const opl2::Tables& t = *tables_;
  std::array<std::array<std::int32_t, blockSize + 2>, 9> m;
  std::array<std::size_t, 9> looped{};
  std::size_t loops = 0;
  for (std::size_t c = 0; c < channels; ++c) {
    m[c][0] = channels_[c].m2;
    m[c][1] = channels_[c].m1;
    const std::uint16_t* wave = ops_[static_cast<std::size_t>(modulatorSlot(static_cast<int>(c)))].wave;
    if (channels_[c].fbShift != 0) {
      looped[loops++] = c;
      continue;
    }
    const std::int32_t* matt = att[c][0].data();
    const std::uint32_t* mphase = phase[c][0].data();
    std::int32_t* mc = m[c].data() + 2;
    for (std::size_t i = 0; i < length; ++i) mc[i] = waveLevel(t, wave, mphase[i], matt[i]);
  }
  std::array<std::uint32_t, 9> shift{};
  std::array<const std::uint16_t*, 9> wave{};
  for (std::size_t k = 0; k < loops; ++k) {
    shift[k] = channels_[looped[k]].fbShift;
    wave[k] = ops_[static_cast<std::size_t>(modulatorSlot(static_cast<int>(looped[k])))].wave;
  }
  for (std::size_t i = 0; i < length; ++i) {
    for (std::size_t k = 0; k < loops; ++k) {
      std::int32_t* mc = m[looped[k]].data();
      const std::int32_t feedback = (mc[i + 1] + mc[i]) >> shift[k];
      mc[i + 2] = waveLevel(t, wave[k], phase[looped[k]][0][i] + static_cast<std::uint32_t>(feedback),
                            att[looped[k]][0][i]);
    }
  }

  // Carriers: modulated by (FM) or summed with (additive) the modulator one sample back.
  std::array<std::int32_t, blockSize> sum;
  std::fill(sum.begin(), sum.begin() + static_cast<std::ptrdiff_t>(length), 0);
  for (std::size_t c = 0; c < channels; ++c) {
    const std::uint16_t* cwave = ops_[static_cast<std::size_t>(modulatorSlot(static_cast<int>(c))) + 3].wave;
    const std::int32_t* mc = m[c].data() + 1;
    const std::int32_t* catt = att[c][1].data();
    const std::uint32_t* cphase = phase[c][1].data();
    if (channels_[c].additive) {
      for (std::size_t i = 0; i < length; ++i) sum[i] += mc[i] + waveLevel(t, cwave, cphase[i], catt[i]);
    } else {
      for (std::size_t i = 0; i < length; ++i)
        sum[i] += waveLevel(t, cwave, cphase[i] + static_cast<std::uint32_t>(mc[i]), catt[i]);
    }
    channels_[c].m1 = m[c][length + 1];
    channels_[c].m2 = m[c][length];
  }
  if (rhythm_) sum[0] += rhythmChannels(steps[0], tremolo[0], noise);  // blocks of one sample
  advanceTimers(length);
  advanceVibrato();
  for (std::size_t i = 0; i < length; ++i) {
    const std::int32_t v = std::clamp<std::int32_t>(sum[i], -32768, 32767);
    out[i] = static_cast<std::int16_t>(dac_ ? dacValue(v) : v);
  }
}

void Opl2Chip::generate(std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // Rhythm mode and CSM key pulses go sample by sample.
    const std::size_t toVibrato = 1024 - static_cast<std::size_t>(position_ & 1023);
    const std::size_t most = (rhythm_ || csm_ || csmPulse_) ? 1 : blockSize;
    const std::size_t length = std::min({out.size() - done, most, toVibrato});
    generateBlock(out.subspan(done, length));
    done += length;
  }
}

}  // namespace bravik::platform
