#pragma once
// Writes a song as a valid module that build would never write: junk in the unread bytes,
// tracks numbered at random and never shared, runs of empty rows split into several skip
// items, final skips reaching past row 63, dead records overwritten by a later record of the
// same number, and octave bits on events without a note. It plays just as the song does.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "music_tools/song_data.h"

namespace bravik::music::testing {

inline void putWord(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void putScrambledTrack(std::vector<std::uint8_t>& out, const SongTrack& track, std::mt19937& random) {
  std::size_t row = 0;
  while (row < songRows) {
    if (const SongCell& cell = track[row]) {
      const SongEvent& e = *cell;
      const std::uint8_t octave = e.note ? e.octave : static_cast<std::uint8_t>(random() % 8);
      out.push_back(e.parameter);
      out.push_back(static_cast<std::uint8_t>(static_cast<int>(e.effect) | ((e.instrument & 0x0F) << 4)));
      out.push_back(static_cast<std::uint8_t>((e.instrument >> 4) | (octave << 1) | (e.note << 4)));
      ++row;
      continue;
    }
    std::size_t run = 0;
    while (row + run < songRows && !track[row + run]) ++run;
    const bool last = row + run == songRows;
    std::size_t piece = 1 + random() % run;  // the first of possibly several skip items
    if (last && piece == run) piece += random() % (127 - run + 1);
    out.push_back(static_cast<std::uint8_t>(0x80 | std::min<std::size_t>(piece, 127)));
    row += std::min(piece, run);
  }
}

inline std::vector<std::uint8_t> scrambledModule(const Song& song, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> out(0x430);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  for (std::size_t i = 0; i < songInstruments; ++i)
    std::copy(song.instruments[i].registers.begin(), song.instruments[i].registers.end(),
              out.begin() + static_cast<std::ptrdiff_t>(0x47 + 0x22 * i));
  out[0x3A4] = static_cast<std::uint8_t>(song.order.size());
  out[0x3A5] = static_cast<std::uint8_t>(song.patterns.size() - 1);
  std::copy(song.order.begin(), song.order.end(), out.begin() + 0x3A6);
  std::vector<std::size_t> numbers(songMaxTracks);
  std::iota(numbers.begin(), numbers.end(), std::size_t{0});
  std::shuffle(numbers.begin(), numbers.end(), random);
  const std::size_t tracks = song.patterns.size() * songChannels;
  for (std::size_t t = 0; t < tracks; ++t) putWord(out, numbers[t]);
  putWord(out, tracks + 1);
  // A record that a later one of the same number replaces.
  putWord(out, numbers[0]);
  out.push_back(0x01);
  out.push_back(0x14);
  out.push_back(0x1E);
  out.push_back(0xFF);
  for (std::size_t t = 0; t < tracks; ++t) {
    putWord(out, numbers[t]);
    putScrambledTrack(out, song.patterns[t / songChannels].channels[t % songChannels], random);
  }
  return out;
}

}  // namespace bravik::music::testing
