#pragma once
// The player's state for one song. On the PC this was a 1314-byte block; here it is a plain
// record with the same fields and widths (the counters wrap as the 8- and 16-bit originals).
#include <array>
#include <cstdint>

#include "music/module_format.h"

namespace bravik::music {

// Per-channel state.
struct ChannelState {
  std::uint8_t note = 0;               // last note started, 1..12 (0 = none yet)
  std::uint8_t octave = 0;             // its octave 0..7
  std::uint8_t instrument = 0;         // last instrument given, 1..26 (0 = none yet)
  Effect effect = Effect::arpeggio;    // effect of the channel's last event
  std::uint8_t parameter = 0;          // its parameter
  std::uint8_t volume = 0;             // channel volume 0..63
  std::uint8_t arpeggioStep = 0;       // arpeggio phase 0..2
  std::int16_t pitchOffset = 0;        // linear-pitch offset of slides and portamento
  std::uint16_t portamentoTarget = 0;  // linear pitch that tone portamento moves towards
  std::uint8_t portamentoSpeed = 0;    // tone portamento step per tick
};

inline constexpr std::uint8_t quietFlag = 0x80;  // bit 7 of skipCount

struct WorkArea {
  TrackIndex trackStart{};                                         // by trackNumber; 0 = no such track
  std::array<std::uint16_t, layout::channelCount> readPosition{};  // next row item per channel
  // Bits 0-6: further rows to pass without reading; bit 7: the quiet flag.
  std::array<std::uint8_t, layout::channelCount> skipCount{};
  std::uint8_t orderPosition = 0;  // index into the order list
  std::uint8_t row = 0;            // row that the next row tick plays
  std::uint8_t tickCountdown = 0;  // ticks left until the next row tick
  std::uint8_t speed = 0;          // ticks per row
  RowEvent currentEvent{};
  std::array<ChannelState, layout::channelCount> channels{};
  std::array<std::uint8_t, layout::channelCount> carrierLevel{};    // base attenuation 0..63
  std::array<std::uint8_t, layout::channelCount> modulatorLevel{};  // base attenuation 0..63
};

}  // namespace bravik::music
