#pragma once
// Writes AMD modules for tests from a readable description: instruments, order list,
// patterns of nine track numbers, and track records made of events and skip items.
//
//   ModuleDescription m;
//   m.instruments[0] = Instrument::plain();          // instrument 1
//   m.orderList = {0};
//   m.patterns = {{0, 1, 1, 1, 1, 1, 1, 1, 1}};
//   m.tracks = {{0, {note(A, 3, 1), skip(63)}}, {1, {skip(64)}}};
//   std::vector<std::uint8_t> bytes = buildModule(m);
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace bravik::music::testing {

// Note numbers of the format, 1..12.
enum NoteName : std::uint8_t { C = 1, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };

// The eleven register bytes of an instrument (20h, 40h, 60h, 80h, E0h of the modulator,
// the same five of the carrier, C0h of the channel).
struct Instrument {
  std::array<std::uint8_t, 11> bytes{};
  // Distinct values in every byte, so a test can tell which byte went where.
  static Instrument numbered(std::uint8_t base) {
    Instrument i;
    for (std::size_t k = 0; k < 11; ++k) i.bytes[k] = static_cast<std::uint8_t>(base + k);
    return i;
  }
  // Given modulator and carrier bytes 40h (key-scale level and level) and C0h.
  static Instrument levels(std::uint8_t modulator40, std::uint8_t carrier40, std::uint8_t c0) {
    Instrument i = numbered(0x10);
    i.bytes[1] = modulator40;
    i.bytes[6] = carrier40;
    i.bytes[10] = c0;
    return i;
  }
};

// One row item: an event (three bytes) or a skip item, or raw bytes for malformed cases.
struct Item {
  std::vector<std::uint8_t> bytes;
};

inline Item event(std::uint8_t note, std::uint8_t octave, std::uint8_t instrument, std::uint8_t effect = 0,
                  std::uint8_t parameter = 0) {
  return {{static_cast<std::uint8_t>(parameter & 0x7F),
           static_cast<std::uint8_t>((effect & 0x0F) | ((instrument & 0x0F) << 4)),
           static_cast<std::uint8_t>(((instrument >> 4) & 1) | ((octave & 7) << 1) | ((note & 0x0F) << 4))}};
}
inline Item note(std::uint8_t name, std::uint8_t octave, std::uint8_t instrument, std::uint8_t effect = 0,
                 std::uint8_t parameter = 0) {
  return event(name, octave, instrument, effect, parameter);
}
// An event with no note and no instrument: the effect alone.
inline Item effectOnly(std::uint8_t effect, std::uint8_t parameter) { return event(0, 0, 0, effect, parameter); }
inline Item skip(std::uint8_t rows) { return {{static_cast<std::uint8_t>(0x80 | rows)}}; }
inline Item raw(std::vector<std::uint8_t> bytes) { return {std::move(bytes)}; }

struct Track {
  std::uint16_t number = 0;
  std::vector<Item> items;
};

using Pattern = std::array<std::uint16_t, 9>;

struct ModuleDescription {
  std::array<Instrument, 26> instruments{};
  std::vector<std::uint8_t> orderList{0};  // songLength is its size unless set
  std::optional<std::uint8_t> songLength;
  std::vector<Pattern> patterns{Pattern{}};  // lastPattern is its size - 1 unless set
  std::optional<std::uint8_t> lastPattern;
  std::vector<Track> tracks;
  std::optional<std::uint16_t> trackCount;  // the number of records unless set
};

// The nine channels of one pattern all playing the same track.
inline Pattern allChannels(std::uint16_t track) {
  Pattern p;
  p.fill(track);
  return p;
}

inline std::vector<std::uint8_t> buildModule(const ModuleDescription& m) {
  std::vector<std::uint8_t> out(0x430, 0);
  for (std::size_t n = 0; n < 26; ++n)
    for (std::size_t k = 0; k < 11; ++k) out[0x47 + 0x22 * n + k] = m.instruments[n].bytes[k];
  out[0x3A4] = m.songLength.value_or(static_cast<std::uint8_t>(m.orderList.size()));
  out[0x3A5] = m.lastPattern.value_or(static_cast<std::uint8_t>(m.patterns.size() - 1));
  for (std::size_t i = 0; i < m.orderList.size() && i < 128; ++i) out[0x3A6 + i] = m.orderList[i];
  const auto word = [&](std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
  };
  for (const Pattern& p : m.patterns)
    for (std::uint16_t track : p) word(track);
  word(m.trackCount.value_or(static_cast<std::uint16_t>(m.tracks.size())));
  for (const Track& t : m.tracks) {
    word(t.number);
    for (const Item& item : t.items) out.insert(out.end(), item.bytes.begin(), item.bytes.end());
  }
  return out;
}

}  // namespace bravik::music::testing
