#pragma once
// A module as the source format sees it: named instruments, the order list and whole patterns
// of nine 64-row tracks. The module compiler packs it into the file layout, the decompiler
// unpacks any valid module into it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "music/module_format.h"

namespace bravik::music {

inline constexpr std::size_t songChannels = 9;
inline constexpr std::size_t songRows = 64;
inline constexpr std::size_t songInstruments = 26;
inline constexpr std::size_t songMaxOrder = 128;
inline constexpr std::size_t songMaxPatterns = 256;
inline constexpr std::size_t songMaxTracks = 576;
// The file's unread bytes that this system gives a meaning to: the title in the header, each
// instrument's name in the unread block just before its registers.
inline constexpr std::size_t songTitleLength = 48;
inline constexpr std::size_t songNameLength = 23;

struct SongEvent {
  std::uint8_t note = 0;        // 0 none, 1..12 C..B
  std::uint8_t octave = 0;      // 0..7
  std::uint8_t instrument = 0;  // 0 none, 1..26
  Effect effect = Effect::arpeggio;
  std::uint8_t parameter = 0;  // 0..127
  bool operator==(const SongEvent&) const = default;
};

// An empty row (no event: the channel is quiet) or an event.
using SongCell = std::optional<SongEvent>;
using SongTrack = std::array<SongCell, songRows>;

struct SongInstrument {
  std::string name;                          // printable ASCII, at most songNameLength
  std::array<std::uint8_t, 11> registers{};  // the module's InstrumentRegisters, bytes 0..10
  bool operator==(const SongInstrument&) const = default;
};

struct SongPattern {
  std::array<SongTrack, songChannels> channels{};
  // Rows whose harmony the author means as it is (a dominant seventh's tritone, say): the song
  // checker counts their clashes apart. The source keeps them; the module has no place for them.
  std::array<bool, songRows> meant{};
  std::size_t sourceLine = 0;  // where the pattern began in its source (0: not from a source)
  bool operator==(const SongPattern& other) const { return channels == other.channels && meant == other.meant; }
};

struct Song {
  std::string title;  // printable ASCII, at most songTitleLength
  std::array<SongInstrument, songInstruments> instruments{};
  std::vector<std::uint8_t> order;    // 1..128 pattern numbers
  std::vector<SongPattern> patterns;  // 1..256, numbered by position
  bool operator==(const Song&) const = default;
};

}  // namespace bravik::music
