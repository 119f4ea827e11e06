// The module source format: parsing, writing, and the errors it reports.
#include "music_tools/song_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "music_tools/song_module.h"

namespace bravik::music {
namespace {

// A song of random content that stays inside the format.
Song randomSong(std::uint32_t seed) {
  std::mt19937 random(seed);
  // n has to be 1 to 256: zero would divide by zero, and a larger n would lose its high bits in
  // the cast.
  auto below = [&](unsigned n) { return static_cast<std::uint8_t>(random() % n); };
  Song song;
  song.title = "Song " + std::to_string(seed);
  for (auto& instrument : song.instruments) {
    // A '#' also starts a comment in the source, so these names show that one inside quotes is
    // kept as text.
    if (below(2)) instrument.name = "Voice #" + std::to_string(below(100));
    for (auto& value : instrument.registers) value = below(256);
  }
  song.patterns.resize(1 + below(5));
  for (auto& pattern : song.patterns) {
    for (auto& meant : pattern.meant) meant = below(8) == 0;
    for (auto& track : pattern.channels) {
      // Channel 0 of pattern 0 is filled first, so every later copy takes its finished content.
      // For that track itself the copy changes nothing and leaves it empty.
      if (below(3) == 0) {
        track = song.patterns[0].channels[0];  // equal tracks get shared
        continue;
      }
      for (auto& cell : track) {
        // Two cells in three stay without an event, which is not the same as holding an event of
        // zeros.
        if (below(3)) continue;
        SongEvent e;
        e.note = below(13);
        // A cell without a note is written as "...", which has no place for an octave. A nonzero
        // octave here would be lost in the text and the songs would no longer compare equal.
        e.octave = e.note ? below(8) : 0;
        e.instrument = below(27);
        e.effect = static_cast<Effect>(below(16));
        // The general range is 0 to 127. The effect has to be chosen first, because some effects
        // take less: the parser refuses 4064 and 9100 in the error table below.
        e.parameter = below(128);
        if (e.effect == Effect::setVolume) e.parameter = below(64);
        if (e.effect == Effect::operatorLevels || e.effect == Effect::extended) e.parameter = below(100);
        cell = e;
      }
    }
  }
  song.order.resize(1 + below(128));
  // An entry has to name a pattern that exists, since the parser refuses an order that points past
  // the last one.
  for (auto& entry : song.order) entry = below(static_cast<unsigned>(song.patterns.size()));
  return song;
}

TEST(SongSource, WrittenSourceReadsBackAsTheSameSong) {
  // The seed is the whole input of a song, so the one printed on failure is enough to build the
  // same song again.
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const Song song = randomSong(seed);
    EXPECT_EQ(parseSongSource(writeSongSource(song)), song) << "seed " << seed;
  }
}

TEST(SongSource, EmptyRowAndEmptyEventAreDifferent) {
  Song song;
  song.order = {0};
  song.patterns.resize(1);
  song.patterns[0].channels[3][5] = SongEvent{};  // an event of three zero bytes
  song.patterns[0].channels[4][6] = SongEvent{1, 4, 1, Effect::arpeggio, 0};
  const std::string text = writeSongSource(song);
  // Channel 3 is the fourth cell of the row. Its zero effect is spelled out as 0000, because "...
  // .. ...." would read back as no event at all.
  EXPECT_NE(text.find("05 | ... .. .... | ... .. .... | ... .. .... | ... .. 0000 |"), std::string::npos);
  // With a note in the cell the event can't be taken for an empty row, so the same zero effect is
  // written as dots.
  EXPECT_NE(text.find("| C-4 01 .... |"), std::string::npos);
  EXPECT_EQ(parseSongSource(text), song);
}

std::string minimalSource(const std::string& rowZero, const std::string& extra = "") {
  std::string text =
      "title \"T\"\ninstrument 01 \"Bass\" 01 02 03 04 05 06 07 08 09 0A 0B\n" + extra + "order 0\npattern 0\n";
  for (int r = 0; r < 64; ++r) {
    text += (r < 10 ? "0" : "") + std::to_string(r);
    for (int c = 0; c < 9; ++c) text += " | " + (r == 0 && c == 0 ? rowZero : std::string("... .. ...."));
    text += "\n";
  }
  return text;
}

// The source text with `words` added after the ninth cell of row 0.
std::string markRowZero(std::string text, const std::string& words) {
  // The inner search finds the newline before row 0, and the + 1 steps past it, so the outer
  // search gives the end of row 0 and not its start.
  text.insert(text.find('\n', text.find("\n00 |") + 1), words);
  return text;
}

TEST(SongSource, RowsMarkedAsMeantKeepTheirMarkButNotInTheModule) {
  const Song song = parseSongSource(markRowZero(minimalSource("C-4 01 ...."), " | meant  # a dominant seventh"));
  EXPECT_TRUE(song.patterns[0].meant[0]);
  EXPECT_EQ(std::count(song.patterns[0].meant.begin(), song.patterns[0].meant.end(), true), 1);
  const std::string written = writeSongSource(song);
  // The mark stands after the ninth cell, and the next row follows at once, so no comment text is
  // written back after it.
  EXPECT_NE(written.find("| ... .. .... | meant\n01 |"), std::string::npos);
  EXPECT_EQ(parseSongSource(written), song);
  // The mark counts when songs are compared, yet both songs compile to the same bytes: a module
  // read back can't tell which rows were marked.
  Song unmarked = song;
  unmarked.patterns[0].meant[0] = false;
  EXPECT_NE(unmarked, song);
  EXPECT_EQ(compileSong(song), compileSong(unmarked));
  // Without the last '|' too.
  EXPECT_TRUE(parseSongSource(markRowZero(minimalSource("C-4 01 ...."), " meant")).patterns[0].meant[0]);
}

TEST(SongSource, ReadsCellsInstrumentsAndComments) {
  const Song song = parseSongSource(
      "# a comment line\n" +
      minimalSource("C#4 01 A047", "instrument 02 \"Lead\" 00 00 00 00 00 00 00 00 00 00 01  # a comment\n"));
  EXPECT_EQ(song.title, "T");
  EXPECT_EQ(song.instruments[0].name, "Bass");
  EXPECT_EQ(song.instruments[0].registers[10], 0x0B);
  EXPECT_EQ(song.instruments[1].name, "Lead");
  EXPECT_EQ(song.instruments[2].name, "");
  ASSERT_TRUE(song.patterns[0].channels[0][0]);
  // The effect is one hex digit and its parameter three decimal ones: A047 is effect 10 with 47,
  // not 47h.
  EXPECT_EQ(*song.patterns[0].channels[0][0], (SongEvent{2, 4, 1, static_cast<Effect>(10), 47}));
  EXPECT_FALSE(song.patterns[0].channels[0][1]);
  // The comment line and the second instrument each push the pattern line down by one, from 4 to
  // 6.
  EXPECT_EQ(song.patterns[0].sourceLine, 6u);
}

// Line and column count from 1, and message needs to be only a part of the error's text.
struct SourceErrorCase {
  std::string source;
  std::size_t line;
  std::size_t column;
  std::string message;
};

TEST(SongSource, MistakesNameTheirLineAndColumn) {
  const std::string base = minimalSource("... .. ....");
  const std::vector<SourceErrorCase> cases = {
      {minimalSource("H-4 01 ...."), 5, 6, "expected a note"},
      {minimalSource("C-8 01 ...."), 5, 6, "octave 0..7"},
      {minimalSource("C-4 27 ...."), 5, 10, "01..26"},
      {minimalSource("C-4 01 4064"), 5, 13, "volume (effect 4) is 0..63"},
      {minimalSource("C-4 01 G000"), 5, 13, "effect digit"},
      {minimalSource("C-4 01 1128"), 5, 14, "000..127"},
      {minimalSource("C-4 01 9100"), 5, 13, "0..99"},
      {minimalSource("C-4 01"), 5, 13, "a cell is a note"},
      {minimalSource("... .. .... extra"), 5, 18, "expected '|'"},
      {markRowZero(minimalSource("... .. ...."), " | maybe"), 5, 132, "only 'meant' may follow"},
      {markRowZero(minimalSource("... .. ...."), " | meant meant"), 5, 138, "only 'meant' may follow"},
      {minimalSource("... .. ....", "instrument 01 \"Again\" 00 00 00 00 00 00 00 00 00 00 00\n"), 3, 12,
       "given twice"},
      {minimalSource("... .. ....", "instrument 02 \"X\" 00 00 00 00 00 00 00 00 00 00 0G\n"), 3, 49,
       "two hex digits"},
      {minimalSource("... .. ....", "instrument 02 \"A name that is far too long\" 00\n"), 3, 15, "at most 23"},
      {minimalSource("... .. ....", "order 1\n"), 3, 7, "does not define"},
      {minimalSource("... .. ....", "tempo 5\n"), 3, 1, "expected 'title'"},
      {"title \"open\n", 1, 7, "no closing"},
      {base.substr(0, base.find("\n40 |") + 1), 45, 1, "ends after 40 rows"},
      {base.substr(0, base.find("\n40 |") + 1) + "41 | x", 45, 1, "expected row 40"},
      {base + "64 | ... .. ....\n", 69, 1, "64 rows"},
      {base + "pattern 2\n", 69, 9, "expected pattern 1"},
      {"order 0\n", 2, 1, "no pattern"},
      {"00 | ... .. ....\n", 1, 1, "'pattern NUMBER' comes first"},
  };
  for (const auto& c : cases) {
    try {
      parseSongSource(c.source);
      // This failure doesn't end the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for: " << c.message;
      continue;
    } catch (const SongError& error) {
      EXPECT_EQ(error.line(), c.line) << c.message << ": " << error.what();
      EXPECT_EQ(error.column(), c.column) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(SongSource, ErrorDescriptionNamesFileLineAndColumn) {
  EXPECT_EQ(describeSongError(SongError("bad note", 12, 7), "songs/x.bsong"), "songs/x.bsong:12:7: bad note");
  // An error made without a position is described by file and message alone, with no zeros in
  // place of line and column.
  EXPECT_EQ(describeSongError(SongError("too big"), "x.bsong"), "x.bsong: too big");
}

TEST(SongSource, AnyBytesGiveASongOrAnError) {
  const std::string text = minimalSource("C#4 01 A047");
  std::mt19937 random(7);
  // Either outcome passes, a song or a SongError; another exception type would escape the catch
  // and fail the test. The fixed seed repeats the same 200 texts on every run.
  for (int round = 0; round < 200; ++round) {
    std::string mutated = text;
    for (int k = 0; k < 4; ++k) mutated[random() % mutated.size()] = static_cast<char>(random() % 256);
    try {
      (void)parseSongSource(mutated);
    } catch (const SongError& error) {
      EXPECT_GT(error.line(), 0u);
    }
  }
}

}  // namespace
}  // namespace bravik::music
