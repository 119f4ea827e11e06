// The module compiler and decompiler: the exact file layout, and any valid module read back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "music_tools/render_walk.h"
#include "music_tools/song_module.h"
#include "music_tools/song_source.h"

namespace bravik::music {
namespace {

using Bytes = std::vector<std::uint8_t>;

Song twoPatternSong() {
  Song song;
  song.title = "Layout";
  song.instruments[0] = {"Bass", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  song.instruments[25].registers[10] = 0x0E;
  song.patterns.resize(2);
  song.patterns[0].channels[0][0] = SongEvent{10, 3, 1, Effect::setVolume, 40};    // A-3, instrument 1
  song.patterns[1].channels[0] = song.patterns[0].channels[0];                     // the same track again
  song.patterns[1].channels[5][63] = SongEvent{0, 0, 0, Effect::patternBreak, 0};  // on the last row
  song.order = {0, 1, 1};
  return song;
}

TEST(SongModule, WritesTheExactLayout) {
  const Bytes bytes = compileSong(twoPatternSong());
  ASSERT_EQ(bytes.size(), 0x430u + 2 * 18 + 2 + (2 + 4) + (2 + 1) + (2 + 1 + 3));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "Layout");
  EXPECT_EQ(std::string(bytes.begin() + 0x30, bytes.begin() + 0x34), "Bass");  // before its registers
  EXPECT_EQ(bytes[0x47], 1);
  EXPECT_EQ(bytes[0x51], 11);
  EXPECT_EQ(bytes[0x3A3], 0x0E);  // instrument 26 ends just before the song length
  EXPECT_EQ(bytes[0x3A4], 3);     // song length
  EXPECT_EQ(bytes[0x3A5], 1);     // last pattern
  EXPECT_EQ(Bytes(bytes.begin() + 0x3A6, bytes.begin() + 0x3AA), (Bytes{0, 1, 1, 0}));
  // Pattern 0: track 0 on channel 0, the empty track 1 on the others; pattern 1 shares both.
  const Bytes table(bytes.begin() + 0x430, bytes.begin() + 0x430 + 36);
  const Bytes expectTable = {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,
                             0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 2, 0, 1, 0, 1, 0, 1, 0};
  EXPECT_EQ(table, expectTable);
  const Bytes tracks(bytes.begin() + 0x430 + 36, bytes.end());
  const Bytes expectTracks = {3, 0,                           // three track records
                              0, 0, 40,   0x14, 0xA6, 0xBF,   // A-3 01 4040, then 63 empty rows
                              1, 0, 0xC0,                     // 64 empty rows
                              2, 0, 0xBF, 0,    0x06, 0x00};  // 63 empty rows, then the break
  EXPECT_EQ(tracks, expectTracks);
}

Bytes header(std::uint8_t songLength, std::uint8_t lastPattern) {
  Bytes bytes(0x430, 0);
  bytes[0x3A4] = songLength;
  bytes[0x3A5] = lastPattern;
  return bytes;
}

void append(Bytes& bytes, std::initializer_list<int> values) {
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
}

// A module that build would never write: split skips, a skip reaching past row 63, two
// records with one number, an octave without a note, an unread title of odd bytes.
Bytes unusualModule() {
  Bytes bytes = header(1, 0);
  bytes[0] = 0xFF;
  append(bytes, {7, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0});  // pattern 0
  append(bytes, {3, 0});
  append(bytes, {7, 0, 0xC0});                                               // track 7, replaced below
  append(bytes, {9, 0, 0xA0, 0xA0});                                         // 32 + 32 empty rows
  append(bytes, {7, 0, 0x81, 0x81, 0, 0x10, 0x0E, 0xB9, 0, 0, 0x02, 0x8A});  // ends 60 + 10
  return bytes;
}

TEST(SongModule, ReadsAnyValidModule) {
  const Song song = decompileModule(unusualModule());
  EXPECT_EQ(song.title, "");
  ASSERT_EQ(song.patterns.size(), 1u);
  const SongTrack& track = song.patterns[0].channels[0];
  EXPECT_FALSE(track[0]);
  EXPECT_FALSE(track[1]);
  ASSERT_TRUE(track[2]);
  EXPECT_EQ(*track[2], (SongEvent{0, 0, 1, Effect::arpeggio, 0}));  // the octave bits of a note-less event dropped
  ASSERT_TRUE(track[60]);
  EXPECT_EQ(*track[60], (SongEvent{}));  // three zero bytes: an event, not an empty row
  EXPECT_FALSE(track[61]);
  for (std::size_t c = 1; c < songChannels; ++c) EXPECT_EQ(song.patterns[0].channels[c], SongTrack{});
  // Rebuilt in the canonical layout, it reads back as the same song.
  EXPECT_EQ(decompileModule(compileSong(song)), song);
}

TEST(SongModule, LengthZeroReadsAsOnePosition) {
  Bytes bytes = header(0, 0);
  append(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xC0});
  EXPECT_EQ(decompileModule(bytes).order, (std::vector<std::uint8_t>{0}));
}

TEST(SongModule, RoundTripsGiveBackTheSameBytes) {
  std::mt19937 random(11);
  for (int round = 0; round < 30; ++round) {
    Song song;
    song.title = "Round " + std::to_string(round);
    song.patterns.resize(1 + random() % 4);
    for (auto& pattern : song.patterns)
      for (auto& track : pattern.channels)
        for (std::size_t r = random() % 8; r < songRows; r += 1 + random() % 20)
          track[r] = SongEvent{static_cast<std::uint8_t>(1 + random() % 12),
                               static_cast<std::uint8_t>(random() % 8), static_cast<std::uint8_t>(random() % 27),
                               static_cast<Effect>(random() % 3), static_cast<std::uint8_t>(random() % 64)};
    song.order = {0, static_cast<std::uint8_t>(song.patterns.size() - 1)};
    const Bytes built = compileSong(song);
    EXPECT_EQ(decompileModule(built), song);
    EXPECT_EQ(compileSong(parseSongSource(writeSongSource(decompileModule(built)))), built);
  }
}

TEST(SongModule, RejectsFilesOutsideTheFormat) {
  const Bytes good = compileSong(twoPatternSong());
  struct Case {
    std::size_t at;
    std::uint8_t value;
    std::string message;
  };
  const std::size_t tracks = 0x430 + 36;
  const std::vector<Case> cases = {
      {0x3A4, 129, "above 128"},
      {0x3A7, 2, "beyond the last pattern"},
      {tracks + 3, 0x03, "above 575"},                 // track number 0300h
      {tracks + 4 + 2, 0xD6, "note is 1..12"},         // note 13
      {tracks + 4 + 1, 0xB4, "instrument is 1..26"},   // instrument 27
      {tracks + 4, 64, "volume (effect 4) is 0..63"},  // volume 64
      {tracks + 7, 0x80, "no rows"},
      {0x430, 5, "no record carries"},
  };
  for (const auto& c : cases) {
    Bytes bytes = good;
    bytes[c.at] = c.value;
    if (c.at == tracks + 4 + 1) bytes[c.at + 1] |= 1;  // instrument bit 4
    try {
      decompileModule(bytes);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const SongError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  // Every shortened file is refused with a reason, never read past its end.
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_THROW(decompileModule(std::span(good).first(size)), SongError) << size;
  EXPECT_THROW(decompileModule(Bytes(0x10000, 0)), SongError);
}

TEST(SongModule, RefusesSongsThatDoNotFit) {
  Song song = twoPatternSong();
  song.order = {2};
  EXPECT_THROW(compileSong(song), SongError);
  song = twoPatternSong();
  song.instruments[3].name = std::string(24, 'x');
  EXPECT_THROW(compileSong(song), SongError);
  // 65 patterns of nine different tracks each pass 576 tracks.
  song = twoPatternSong();
  song.patterns.resize(65);
  for (std::size_t p = 0; p < 65; ++p)
    for (std::size_t c = 0; c < songChannels; ++c)
      song.patterns[p].channels[c][p % 64] =
          SongEvent{static_cast<std::uint8_t>(1 + c), static_cast<std::uint8_t>(p / 64), 1, Effect::arpeggio, 0};
  try {
    compileSong(song);
    ADD_FAILURE() << "577 tracks accepted";
  } catch (const SongError& error) {
    EXPECT_NE(std::string(error.what()).find("576"), std::string::npos);
  }
}

TEST(SongWalkOfACompiledSong, FollowsSpeedTempoJumpsAndBreaks) {
  Song song;
  song.patterns.resize(2);
  song.patterns[0].channels[2][0] = SongEvent{0, 0, 0, Effect::speedAndTempo, 3};    // speed 3
  song.patterns[0].channels[4][0] = SongEvent{0, 0, 0, Effect::speedAndTempo, 100};  // 100 ticks a second
  song.patterns[0].channels[0][31] = SongEvent{0, 0, 0, Effect::patternBreak, 16};   // to row 16 of position 1
  song.patterns[1].channels[8][63] = SongEvent{0, 0, 0, Effect::positionJump, 1};    // back to position 1
  song.order = {0, 1};
  const SongWalk walk = walkModule(compileSong(song));
  // Rows 0..31 of position 0, 16..63 of position 1, then 0..15 of position 1 before row 16
  // comes round again.
  ASSERT_TRUE(walk.repeats);
  EXPECT_EQ(walk.rows.size(), 32u + 48u + 16u);
  EXPECT_EQ(walk.endTick - walk.rows.front().tick, 3u * 96u);
  EXPECT_NEAR(walk.seconds(), 2.88, 0.001);
  EXPECT_EQ(walk.rows[walk.loopIndex].position, 1u);
  EXPECT_EQ(walk.rows[walk.loopIndex].row, 16u);
  song.patterns[0].channels[0][31].reset();
  song.patterns[1].channels[8][63].reset();
  // Plays on, then wraps. The first row, reached at the starting speed and rate, is met again
  // at speed 3 and 100 Hz: the part that repeats starts on the row after it.
  EXPECT_NEAR(walkModule(compileSong(song)).loopSeconds(), 128 * 3 / 100.0, 0.001);
}

}  // namespace
}  // namespace bravik::music
