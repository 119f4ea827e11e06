#pragma once
// FROZEN YARDSTICK for bench/opl2_chip.cpp only: the chip's sample loop as it was before
// the work on skipping silence, kept unchanged so that every benchmark run measures today's
// chip against it. Not shipped, not tested, never to be improved; it renders with the live
// register file and tables of src/opl2, and the waveform tables of its day (tables.h).
// The chip-wide counters advanced sample by sample, as the yardstick's loop did.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "opl2/registers.h"
#include "opl2/sample_rules.h"
#include "opl2/tables.h"

namespace bravik::opl2::baseline::sample {

// The records and the per-sample operator step and rhythm channels are the live chip's.
using opl2::sample::Channel;
using opl2::sample::Operator;
using opl2::sample::phaseMask;
using opl2::sample::rhythmChannels;
using opl2::sample::stepOperator;

// The chip-wide clocks: the envelope clock, the tremolo, the noise generator and the sample
// count. Vibrato and the timers live in the registers, whose derived values they change.
struct Counters {
  std::uint64_t position = 0;   // samples since reset
  std::uint32_t egCounter = 0;  // C of the envelope clock
  int egA = 0, egLo = 0;
  int tremoloPos = 0;        // 0..209
  std::int32_t tremolo = 0;  // attenuation added this sample
  std::uint32_t noise = 1;   // 23-bit LFSR

  // The envelope step sizes by rate for this sample.
  const std::uint8_t* envelopeSteps(const Tables& t) const {
    return t.egStep[position & 1][static_cast<std::size_t>(egA)][static_cast<std::size_t>(egLo)].data();
  }

  // The end of one sample.
  void advance(bool deepTremolo) {
    const std::uint64_t n = position;
    if ((n & 1) != 0) {
      egA = (egCounter & 8191) == 0 ? 0 : 1 + std::countr_zero(egCounter);
      egLo = static_cast<int>(egCounter & 3);
      ++egCounter;
    }
    if (((n + 1) & 63) == 0) tremoloPos = tremoloPos == 209 ? 0 : tremoloPos + 1;
    const int triangle = tremoloPos < 105 ? tremoloPos : 210 - tremoloPos;
    tremolo = triangle >> (deepTremolo ? 2 : 4);
    const std::uint32_t bit = (noise ^ (noise >> 14)) & 1;
    noise = (noise >> 1) | (bit << 22);
    ++position;
  }
};

}  // namespace bravik::opl2::baseline::sample
