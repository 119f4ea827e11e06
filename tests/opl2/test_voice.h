#pragma once
// Test helpers for the OPL2 model: one carrier heard on channel 0 with its modulator silenced
// exactly (a half-sine at full attenuation outputs 0 in both halves), and measurements of
// rendered sound.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "opl2/chip.h"

namespace bravik::opl2::test_voice {

struct Voice {
  int fnum = 343;
  int block = 4;
  int mult = 1;
  int ar = 15, dr = 0, sl = 0, rr = 0;
  int tl = 0, ksl = 0, ws = 0;  // ksl: the 2-bit field as written in bits 7-6
  bool egt = true, ksr = false, am = false, vib = false;
};

inline std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }

inline std::uint8_t reg20(const Voice& v) {
  return byte((v.am ? 0x80 : 0) | (v.vib ? 0x40 : 0) | (v.egt ? 0x20 : 0) | (v.ksr ? 0x10 : 0) | v.mult);
}

// Channel 0's carrier sounds the voice, keyed on for the next sample. Register BDh and 08h
// are left to the caller.
inline void keyOn(Chip& chip, const Voice& v) {
  chip.writeRegister(0x01, 0x20);
  chip.writeRegister(0x20, 0x01);
  chip.writeRegister(0x40, 0x3F);
  chip.writeRegister(0x60, 0x00);
  chip.writeRegister(0xE0, 0x01);
  chip.writeRegister(0x23, reg20(v));
  chip.writeRegister(0x43, byte((v.ksl << 6) | v.tl));
  chip.writeRegister(0x63, byte((v.ar << 4) | v.dr));
  chip.writeRegister(0x83, byte((v.sl << 4) | v.rr));
  chip.writeRegister(0xE3, byte(v.ws));
  chip.writeRegister(0xC0, 0x00);
  chip.writeRegister(0xA0, byte(v.fnum & 0xFF));
  chip.writeRegister(0xB0, byte(0x20 | (v.block << 2) | (v.fnum >> 8)));
}

inline std::vector<std::int16_t> render(Chip& chip, std::size_t samples) {
  std::vector<std::int16_t> out(samples);
  chip.generate(out);
  return out;
}

// Frequency in Hz from the rising zero crossings (linearly interpolated) in the samples.
inline double measuredFrequency(std::span<const std::int16_t> s) {
  double first = -1, last = -1;
  int periods = -1;
  for (std::size_t i = 1; i < s.size(); ++i) {
    // One's-complement negatives: -1 is the negative zero, so the crossing is from < 0 to >= 0.
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double a = s[i - 1] + 0.5, b = s[i] + 0.5;
      const double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0) first = t;
      last = t;
      ++periods;
    }
  }
  if (periods < 1) return 0;
  return periods * Chip::sampleRate / (last - first);
}

inline double cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }

inline int peak(std::span<const std::int16_t> s) {
  int p = 0;
  for (std::int16_t v : s) p = std::max(p, static_cast<int>(v));
  return p;
}

inline double decibels(double amplitude, double reference) { return 20.0 * std::log10(amplitude / reference); }

}  // namespace bravik::opl2::test_voice
