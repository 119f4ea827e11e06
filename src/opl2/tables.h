#pragma once
// Constant tables of the YM3812, built once on first use. The two ROMs are regenerated from
// the formulas that reproduce the die's contents entry for entry (log-sine and exponent ROMs
// read from a decapped chip); the small tables are the data sheet's.
#include <array>
#include <cstdint>

namespace bravik::opl2 {

inline constexpr int sampleRate = 49716;  // 3.579545 MHz / 72

// One waveform entry: bits 0-12 the log-sine attenuation (1/256 octave), bit 13 the sign.
// Silent quarters carry a log value so large that the magnitude is exactly 0, positive.
inline constexpr std::uint16_t waveNegative = 0x2000;
inline constexpr std::uint16_t waveSilent = 0x0FFF;

enum class EgState : std::uint8_t { attack = 0, decay = 1, sustain = 2, release = 3 };

struct Tables {
  std::array<std::uint16_t, 256> logSin{};  // logsin[i] = round(-log2(sin((i+.5)pi/512))*256)
  std::array<std::uint16_t, 256> expRom{};  // exprom[i] = round((2^(i/256) - 1) * 1024)
  // Waveforms 0-3 over the 1024 phase steps of one period, as entries of the form above.
  std::array<std::array<std::uint16_t, 1024>, 4> wave{};
  // The operator output for every entry plus an attenuation (times 8), in one load: for a
  // level L = log value + 8 att below 8192, output[L] is the magnitude (1024 +
  // exprom[255 - (L & 255)]) * 2 >> (L >> 8), and output[L + waveNegative] its one's
  // complement. The sample loop's feedback chain is a wave load, this load and little else.
  std::array<std::int16_t, 16384> output{};
  // Envelope step size s (0-3) for each effective rate 0-63, per (sample parity, A, Lo) of the
  // global envelope clock: A = 0..13, Lo = 0..3.
  std::array<std::array<std::array<std::array<std::uint8_t, 64>, 4>, 14>, 2> egStep{};
};

// Built on first call (thread-safe static), never changed afterwards.
const Tables& tables();

// Doubled frequency multipliers, MULT 0-15 (data sheet: 1/2, 1, 2, ... 10, 10, 12, 12, 15, 15).
inline constexpr std::array<std::uint8_t, 16> multiplierTimesTwo = {1,  2,  4,  6,  8,  10, 12, 14,
                                                                    16, 18, 20, 20, 24, 24, 30, 30};

// Key-scale level for block 7 by F-number >> 6, in 0.75 dB steps (data sheet KSL table).
inline constexpr std::array<std::uint8_t, 16> kslBase = {0,  24, 32, 37, 40, 43, 45, 47,
                                                         48, 50, 51, 52, 53, 54, 55, 56};

// Offset of the operator registers of each slot 0-17 (the chip's fixed operator layout).
inline constexpr std::array<std::uint8_t, 18> slotOffset = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
                                                            0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};

// Register offset 00h-1Fh -> slot, or -1 for the holes.
constexpr int slotOfOffset(int offset) {
  if (offset < 0 || offset >= 0x16 || (offset & 7) >= 6) return -1;
  return offset - 2 * (offset / 8);
}

// Slot -> channel: modulators of channels 0-2 are slots 0-2, carriers 3-5, and so on.
constexpr int channelOfSlot(int slot) { return (slot / 6) * 3 + slot % 3; }
constexpr bool isCarrier(int slot) { return slot % 6 >= 3; }

// Phase increment per sample for a 10/11-bit F-number, block and doubled multiplier; both
// shifts truncate as on the chip.
constexpr std::uint32_t phaseIncrement(std::uint32_t fnum, std::uint32_t block, std::uint32_t mult2) {
  return (((fnum << block) >> 1) * mult2) >> 1;
}

// Key-scale level attenuation in 0.1875 dB units for the 2-bit KSL field as written
// (00 none, 01 3 dB/oct, 10 1.5 dB/oct, 11 6 dB/oct).
constexpr std::uint32_t kslAttenuation(std::uint32_t fnum, std::uint32_t block, std::uint32_t ksl) {
  const int k = kslBase[(fnum >> 6) & 15] - 8 * (7 - static_cast<int>(block));
  const std::uint32_t k9 = k < 0 ? 0u : 4u * static_cast<std::uint32_t>(k);
  switch (ksl & 3) {
    case 1: return k9 >> 1;
    case 2: return k9 >> 2;
    case 3: return k9;
    default: return 0;
  }
}

// Vibrato offset added to the F-number at vibrato position 0-7 (r = F >> 7; halved on the
// magnitude, then signed).
constexpr int vibratoOffset(std::uint32_t fnum, int position, bool deep) {
  const int r = static_cast<int>((fnum >> 7) & 7);
  const int shallow = deep ? 0 : 1;
  switch (position & 7) {
    case 1:
    case 3: return (r >> 1) >> shallow;
    case 2: return r >> shallow;
    case 5:
    case 7: return -((r >> 1) >> shallow);
    case 6: return -(r >> shallow);
    default: return 0;
  }
}

}  // namespace bravik::opl2
