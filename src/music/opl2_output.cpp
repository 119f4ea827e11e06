/*
 * Turns notes, pitches and volumes into OPL2 register writes. playNote stores the instrument's two
 * operator levels in the work area, loads its registers and keys the note on. applyVolume combines
 * those stored levels with the channel volume, so it can run again later without restarting the
 * note.
 */
#include "music/opl2_output.h"

#include <algorithm>

namespace bravik::music {
namespace {

std::uint8_t lowByte(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

}  // namespace

// Blocks lie 344 apart, so a pitch can slide across octaves as one number: note 10 in octave 4
// gives 577 - 342 + 1376 = 1611.
std::uint16_t linearPitch(std::uint8_t note, std::uint8_t octave) {
  const int f = note >= 1 && note <= 12 ? fNumberTable[note - 1] : 342;
  return static_cast<std::uint16_t>(f - 342 + 344 * (octave & 7));
}

void Opl2Output::resetSynth() {
  chip_.write(0x02, 0x01);
  if (chip_.status() & 0x40) return;  // no chip answers: nothing changes
  synthPresent_ = 1;
  // The counter is an int because an 8-bit one would wrap at FFh and never end the loop. 3Fh is
  // the quietest level.
  for (int r = 0x01; r <= 0xFF; ++r) writeRegister(lowByte(r), r >= 0x40 && r <= 0x5F ? 0x3F : 0x00);
  // Must follow the loop, which clears register 01h.
  writeRegister(0x01, 0x20);  // waveform selection on
}

void Opl2Output::setPitch(int channel, int pitch) {
  const int p = std::clamp(pitch, 0, highestPitch);
  // Undoes linearPitch: 1611 gives block 4 and F-number 577.
  const int block = p / 344;
  const int f = p % 344 + 342;
  writeRegister(lowByte(0xA0 + channel), lowByte(f));
  writeRegister(lowByte(0xB0 + channel), lowByte((f >> 8) | (block << 2) | 0x20));
}

void Opl2Output::playNote(const ModuleView& module, WorkArea& work, int channel, const RowEvent& event) {
  if (event.instrument == 0 || event.note == 0) return;
  const auto reg = [&](int k) { return module.instrumentRegister(event.instrument, k); };
  const int op = operatorOffset[channel];
  work.modulatorLevel[channel] = reg(1) & 0x3F;
  work.carrierLevel[channel] = reg(6) & 0x3F;
  if (event.effect == Effect::operatorLevels) {
    const int tens = event.parameter / 10;
    const int units = event.parameter % 10;
    // A tens digit above 9 (parameters of 100 and more) gives level 0, the loudest.
    if (tens != 0) work.carrierLevel[channel] = lowByte(std::max(0, 63 - 7 * tens));
    if (units != 0) work.modulatorLevel[channel] = lowByte(63 - 7 * units);
  }
  for (int k = 0; k < 4; ++k) {
    const int group = 0x20 + 0x20 * k;
    writeRegister(lowByte(group + op), reg(k));
    writeRegister(lowByte(group + op + 3), reg(k + 5));
  }
  writeRegister(lowByte(0xE0 + op), reg(4));
  writeRegister(lowByte(0xE3 + op), reg(9));
  // Must follow the loop above, which has just written the instrument's unscaled levels to the 40h
  // group.
  applyVolume(module, work, channel);
  writeRegister(lowByte(0xC0 + channel), reg(10));
  const int f = fNumberTable[event.note - 1];
  writeRegister(lowByte(0xA0 + channel), lowByte(f));
  writeRegister(lowByte(0xB0 + channel), lowByte(f >> 8));  // key off, so the note restarts
  writeRegister(lowByte(0xB0 + channel), lowByte((f >> 8) | ((event.octave & 7) << 2) | 0x20));
}

void Opl2Output::applyVolume(const ModuleView& module, const WorkArea& work, int channel) {
  const ChannelState& ch = work.channels[channel];
  if (ch.instrument == 0) return;
  const auto reg = [&](int k) { return module.instrumentRegister(ch.instrument, k); };
  const int op = operatorOffset[channel];
  // Levels are attenuation: volume 32 reads 46 from the curve and adds 17. Sums stop at 63 so they
  // cannot spill into the key-scaling bits.
  const int added = 63 - volumeCurve[std::min<int>(ch.volume, 63)];
  const int carrier = std::min(63, (work.carrierLevel[channel] & 0x3F) + added);
  writeRegister(lowByte(0x43 + op), lowByte(carrier | (reg(6) & 0xC0)));
  // With this bit set both operators are heard, so both follow the volume; otherwise the modulator
  // shapes the tone and keeps its level.
  if (reg(10) & 0x01) {
    const int modulator = std::min(63, (work.modulatorLevel[channel] & 0x3F) + added);
    writeRegister(lowByte(0x40 + op), lowByte(modulator | (reg(1) & 0xC0)));
  } else {
    writeRegister(lowByte(0x40 + op), lowByte(work.modulatorLevel[channel] | (reg(1) & 0xC0)));
  }
}

void Opl2Output::setDepthBits(std::uint8_t bit, bool on) {
  depthBits_ = on ? lowByte(depthBits_ | bit) : lowByte(depthBits_ & ~bit);
  writeRegister(0xBD, depthBits_);
}

}  // namespace bravik::music
