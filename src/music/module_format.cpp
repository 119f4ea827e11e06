#include "music/module_format.h"

#include <algorithm>

namespace bravik::music {

RowEvent decodeEvent(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
  RowEvent e;
  e.parameter = static_cast<std::uint8_t>(b0 & 0x7F);
  e.effect = static_cast<Effect>(b1 & 0x0F);
  const int instrument = (b1 >> 4) | ((b2 & 0x01) << 4);
  e.instrument = static_cast<std::uint8_t>(instrument <= layout::instrumentCount ? instrument : 0);
  e.octave = static_cast<std::uint8_t>((b2 >> 1) & 0x07);
  const int note = b2 >> 4;
  e.note = static_cast<std::uint8_t>(note <= 12 ? note : 0);
  return e;
}

namespace {

// The offset just after the row items of the track whose first item is at p, or nothing
// when the items run past the end of the file.
std::optional<std::size_t> endOfTrack(const ModuleView& module, std::size_t p) {
  int rows = 0;
  while (rows < layout::rowsPerTrack) {
    if (!module.holds(p, 1)) return std::nullopt;
    const std::uint8_t b = module.byte(p);
    if (b & 0x80) {
      // Counted as the file's own layout counts it: 80h adds no rows here.
      rows += b & 0x7F;
      p += 1;
    } else {
      if (!module.holds(p, 3)) return std::nullopt;
      rows += 1;
      p += 3;
    }
  }
  return p;
}

enum class Walk { complete, shortRecord, badNumber };

// Calls record(trackNumber, firstItem) for each track record, in file order.
template <typename OnRecord>
Walk walkTracks(const ModuleView& module, OnRecord record) {
  std::size_t p = module.trackSection();
  const std::uint16_t count = module.word(p);
  p += 2;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!module.holds(p, 2)) return Walk::shortRecord;
    const std::uint16_t number = module.word(p);
    p += 2;
    if (number >= layout::trackNumbers) return Walk::badNumber;
    // Indexed before its rows are walked, so a record cut short by the end of the file still
    // plays up to that end.
    record(number, p);
    const auto end = endOfTrack(module, p);
    if (!end) return Walk::shortRecord;
    p = *end;
  }
  return Walk::complete;
}

}  // namespace

std::optional<std::string_view> moduleProblem(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > layout::maxModuleSize) return "the file is larger than 65535 bytes";
  const ModuleView module(bytes);
  if (!module.holds(0, layout::patternTable)) return "the file ends inside the header";
  if (module.songLength() > layout::orderListEntries) return "the song length is above 128";
  // Position 0 is played even by a song of length 0.
  const std::size_t played = std::max<std::size_t>(module.songLength(), 1);
  for (std::size_t i = 0; i < played; ++i)
    if (module.orderEntry(i) > module.lastPattern())
      return "the order list names a pattern above the last pattern";
  if (!module.holds(0, module.trackSection() + 2)) return "the file ends inside the pattern table";
  switch (walkTracks(module, [](std::uint16_t, std::size_t) {})) {
    case Walk::shortRecord: return "the file ends inside a track record";
    case Walk::badNumber: return "a track number is 576 or more";
    case Walk::complete: break;
  }
  return std::nullopt;
}

void indexTracks(const ModuleView& module, TrackIndex& trackStart) {
  if (!module.holds(0, module.trackSection() + 2)) return;
  walkTracks(module, [&](std::uint16_t number, std::size_t first) {
    // Later records with the same number win.
    trackStart[number] = static_cast<std::uint16_t>(first);
  });
}

}  // namespace bravik::music
