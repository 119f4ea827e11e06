#pragma once
// The AMD module layout: where the player finds each field, how one event is decoded, the
// load-time check that decides whether a file can be played, and the track index.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace bravik::music {

// Offsets and sizes of the module layout (all 16-bit values little-endian).
namespace layout {
inline constexpr std::size_t firstInstrument = 0x047;  // register block of instrument 1
inline constexpr std::size_t instrumentStride = 0x22;
inline constexpr std::size_t instrumentBytes = 11;
inline constexpr int instrumentCount = 26;
inline constexpr std::size_t songLength = 0x3A4;
inline constexpr std::size_t lastPattern = 0x3A5;
inline constexpr std::size_t orderList = 0x3A6;
inline constexpr std::size_t orderListEntries = 128;
inline constexpr std::size_t patternTable = 0x430;
inline constexpr std::size_t patternBytes = 18;       // nine 16-bit track numbers
inline constexpr std::size_t maxModuleSize = 0xFFFF;  // sizes and positions are 16-bit
inline constexpr std::uint16_t trackNumbers = 576;
inline constexpr int channelCount = 9;
inline constexpr int rowsPerTrack = 64;
}  // namespace layout

// The effect numbers of an event (0..15). 10..15 have no name: they do nothing.
enum class Effect : std::uint8_t {
  arpeggio = 0,        // tens, units: semitones above the note
  slideUp = 1,         // pitch units added per tick
  slideDown = 2,       // pitch units taken off per tick
  operatorLevels = 3,  // tens carrier, units modulator; read by the note start
  setVolume = 4,       // channel volume 0..63
  positionJump = 5,    // song position to go on at, row 0
  patternBreak = 6,    // row of the next position to go on at
  speedAndTempo = 7,   // 0: the BIOS rate; 1..31 ticks a row; 32..127 ticks a second
  tonePortamento = 8,  // towards the event's note, which is not restarted
  extended = 9,        // tens: one of ExtendedEffect, units: its amount
};
inline constexpr int effectNumbers = 16;

// The tens digit of an extended effect's parameter.
enum class ExtendedEffect : std::uint8_t {
  tremoloDepth = 0,         // units 0: off, else on
  vibratoDepth = 1,         // units 0: off, else on
  volumeUpEveryTick = 2,    // by the units, on every tick of the row
  volumeDownEveryTick = 3,  // by the units, on every tick of the row
  volumeUpOnce = 4,         // by the units, on the row tick
  volumeDownOnce = 5,       // by the units, on the row tick
};
inline ExtendedEffect extendedEffect(std::uint8_t parameter) {
  return static_cast<ExtendedEffect>(parameter / 10);
}

// One decoded event, fields in the order the work area keeps them.
struct RowEvent {
  std::uint8_t note = 0;        // 0 none, 1..12 = C..B
  std::uint8_t octave = 0;      // 0..7, the chip's block
  std::uint8_t instrument = 0;  // 0 none, 1..26
  Effect effect = Effect::arpeggio;
  std::uint8_t parameter = 0;  // 0..127
  bool operator==(const RowEvent&) const = default;
};

// Decodes the three bytes of an event. Values the format leaves open are made harmless
// here: notes 13..15 read as no note and instruments 27..31 as no instrument.
RowEvent decodeEvent(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

// The empty rows a skip item stands for. The zero-row item 80h counts as one empty row, so
// that every item moves a track on by at least one row.
inline int skipRows(std::uint8_t item) { return (item & 0x7F) == 0 ? 1 : item & 0x7F; }

// Bounds-checked reads of a module in memory: a read outside the file gives 0.
class ModuleView {
 public:
  ModuleView() = default;
  explicit ModuleView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  // True when the n bytes at offset all lie inside the file.
  bool holds(std::size_t offset, std::size_t n) const {
    return offset <= bytes_.size() && n <= bytes_.size() - offset;
  }
  std::uint8_t byte(std::size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : std::uint8_t{0}; }
  std::uint16_t word(std::size_t offset) const {
    return static_cast<std::uint16_t>(byte(offset) | (byte(offset + 1) << 8));
  }

  std::uint8_t songLength() const { return byte(layout::songLength); }
  std::uint8_t lastPattern() const { return byte(layout::lastPattern); }
  std::uint8_t orderEntry(std::size_t position) const {
    return position < layout::orderListEntries ? byte(layout::orderList + position) : 0;
  }
  // The trackNumber that channel k plays in pattern p.
  std::uint16_t patternTrack(std::size_t pattern, int channel) const {
    return word(layout::patternTable + layout::patternBytes * pattern + 2 * channel);
  }
  // Byte k (0..10) of the register block of instrument n (1..26).
  std::uint8_t instrumentRegister(int instrument, int k) const {
    return byte(layout::firstInstrument + layout::instrumentStride * (instrument - 1) + k);
  }
  // Offset of the track count that follows the pattern table.
  std::size_t trackSection() const { return layout::patternTable + layout::patternBytes * (lastPattern() + 1u); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Why a file cannot be played, or nothing when it can. The check walks the whole file as the
// track index does, so a module that passes is read only inside its bytes.
std::optional<std::string_view> moduleProblem(std::span<const std::uint8_t> bytes);

using TrackIndex = std::array<std::uint16_t, layout::trackNumbers>;

// Fills the track index from the module's track records (the index must be cleared first).
// Indexing stops at a number of 576 or more and after a record cut short by the end of the
// file (such modules fail moduleProblem; the player reads them only inside their bytes).
void indexTracks(const ModuleView& module, TrackIndex& trackStart);

}  // namespace bravik::music
