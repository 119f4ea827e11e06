#pragma once
// Everything that touches the synthesiser: the register reset and presence rule, the note
// table and the linear pitch scale, starting a note, the volume and the two depth bits.
#include <array>
#include <cstdint>

#include "music/module_format.h"
#include "music/work_area.h"
#include "platform/opl2.h"

namespace bravik::music {

// Modulator operator offset of channels 0..8 (the chip's standard operator layout); the
// carrier is 3 further on.
inline constexpr std::array<std::uint8_t, 9> operatorOffset{0, 1, 2, 8, 9, 10, 16, 17, 18};

// F-numbers of C..B in one block, from the player's own note table.
inline constexpr std::array<std::uint16_t, 12> fNumberTable{343, 363, 385, 408, 432, 458,
                                                            485, 514, 544, 577, 611, 647};

// Loudness 0..63 that each channel volume 0..63 stands for, from the player's volume table.
inline constexpr std::array<std::uint8_t, 64> volumeCurve{
    0,  3,  5,  8,  10, 13, 15, 17, 18, 20, 22, 23, 25, 26, 28, 29,  //
    30, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 43, 44, 45,  //
    46, 47, 47, 48, 49, 49, 50, 51, 51, 52, 53, 53, 54, 54, 55, 56,  //
    56, 57, 57, 58, 58, 59, 59, 60, 60, 61, 61, 62, 62, 63, 63, 63};

inline constexpr int highestPitch = 2713;  // B of block 7 on the linear scale

// Linear pitch F - 342 + 344 * block of a note 1..12. Note 0 (a channel that has started no
// note) is given the bottom of its block.
std::uint16_t linearPitch(std::uint8_t note, std::uint8_t octave);

// Depth bits of register BDh.
inline constexpr std::uint8_t tremoloDepth = 0x80;
inline constexpr std::uint8_t vibratoDepth = 0x40;

class Opl2Output {
 public:
  explicit Opl2Output(platform::Opl2& chip) : chip_(chip) {}

  void writeRegister(std::uint8_t reg, std::uint8_t value) { chip_.write(reg, value); }
  // Presence test, then every register to its rest value; finds the chip once and for all.
  void resetSynth();
  // Writes the channel's frequency for a linear pitch (clamped to 0..2713), key held on.
  void setPitch(int channel, int pitch);
  // Loads the event's instrument into the channel and starts its note; nothing without an
  // instrument in the event.
  void playNote(const ModuleView& module, WorkArea& work, int channel, const RowEvent& event);
  // Writes the channel's two total levels from its volume, levels and instrument.
  void applyVolume(const ModuleView& module, const WorkArea& work, int channel);
  // Sets (on) or clears one depth bit and writes register BDh.
  void setDepthBits(std::uint8_t bit, bool on);

  bool synthPresent() const { return synthPresent_ != 0; }
  std::uint8_t depthBits() const { return depthBits_; }

 private:
  platform::Opl2& chip_;
  std::uint8_t synthPresent_ = 0;  // never set back to 0 once the chip is found
  std::uint8_t depthBits_ = 0;     // carried from one song to the next
};

}  // namespace bravik::music
