/*
 * Checks how a module file is taken apart: decoding the three event bytes, finding where the data
 * of a track record begins, and naming what makes a file unplayable. The tests build bytes with
 * buildModule, pass them to moduleProblem, or let indexTracks fill a TrackIndex through a
 * ModuleView. Expected offsets are sums of item sizes (one byte for a skip item, three for an
 * event, two for a record's number), so they depend on the layout buildModule writes.
 */
#include "music/module_format.h"

#include <gtest/gtest.h>

#include "music/module_builder.h"

namespace bravik::music {
namespace {

using namespace testing;

TEST(DecodeEvent, SplitsTheThreeBytesIntoTheEventFields) {
  // Instrument 17 (bit 4 in the third byte), A of octave 3, effect 9 with 45.
  const Item item = event(A, 3, 17, 9, 45);
  // The bytes are 2Dh, 19h and A7h: the parameter; effect 9 below the low four instrument bits;
  // then instrument bit 4, octave 3 shifted left by one and note 10 in the high four bits.
  const RowEvent e = decodeEvent(item.bytes[0], item.bytes[1], item.bytes[2]);
  EXPECT_EQ(e, (RowEvent{A, 3, 17, Effect::extended, 45}));
  EXPECT_EQ(decodeEvent(0, 0, 0), RowEvent{}) << "three zero bytes: arpeggio 0, nothing else";
}

TEST(DecodeEvent, ValuesOutsideTheFormatReadAsNone) {
  // The five instrument bits can carry 27, but a module holds 26 instruments, so 0 comes back.
  // Note 13 is dropped in the same way without losing the instrument beside it.
  const Item instrument27 = event(C, 4, 27);
  EXPECT_EQ(decodeEvent(instrument27.bytes[0], instrument27.bytes[1], instrument27.bytes[2]).instrument, 0);
  const Item note13 = event(13, 4, 1);
  const RowEvent e = decodeEvent(note13.bytes[0], note13.bytes[1], note13.bytes[2]);
  EXPECT_EQ(e.note, 0);
  EXPECT_EQ(e.instrument, 1);
}

TEST(TrackIndex, FollowsRowCountsSkipsPastRow63AndLaterDuplicates) {
  ModuleDescription m;
  m.tracks = {
      {5, {skip(64)}},                           // one skip item: 3 bytes with its number
      {6, {skip(60), note(C, 4, 1), skip(10)}},  // ends after the skip reaching past 63
      {7, {note(D, 4, 1), skip(63)}},
      {6, {skip(0x40)}},  // a later record with number 6 wins
  };
  const auto bytes = buildModule(m);
  EXPECT_TRUE(!moduleProblem(bytes));
  TrackIndex index{};
  indexTracks(ModuleView(bytes), index);
  // The header takes 430h bytes and one pattern 18, so the first track number lies at 444h and the
  // data of track 5 at 446h.
  const std::size_t first = 0x442 + 4;  // lastPattern 0: the count at 442h, then a number
  EXPECT_EQ(index[5], first);
  EXPECT_EQ(index[6], first + 1 + 2 + 1 + 3 + 1 + 2 + 3 + 1 + 2) << "the second record 6";
  EXPECT_EQ(index[7], first + 1 + 2 + 5 + 2);
  EXPECT_EQ(index[0], 0) << "no record carries track 0";
}

TEST(TrackIndex, TheZeroRowSkipItemCountsNoRowsWhereARecordEnds) {
  ModuleDescription m;
  // 80h adds no rows here, so 64 is reached only with the note: 0 + 63 + 1. Counted as one row, it
  // would end the record before the note, whose bytes would then be read as the next track number.
  m.tracks = {{10, {raw({0x80}), skip(63), note(C, 4, 1)}}, {11, {skip(64)}}};
  const auto bytes = buildModule(m);
  EXPECT_TRUE(!moduleProblem(bytes));
  TrackIndex index{};
  indexTracks(ModuleView(bytes), index);
  EXPECT_EQ(index[11], index[10] + 1 + 1 + 3 + 2) << "the event after row 63 belongs to track 10";
}

TEST(TrackIndex, ACountOfZeroMeansNoTracks) {
  ModuleDescription m;
  m.tracks = {{3, {skip(64)}}};
  // The record is still in the file; the count alone keeps it out of the index.
  m.trackCount = 0;
  const auto bytes = buildModule(m);
  EXPECT_TRUE(!moduleProblem(bytes)) << "bytes after the last record are ignored";
  TrackIndex index{};
  indexTracks(ModuleView(bytes), index);
  EXPECT_EQ(index, TrackIndex{});
}

TEST(TrackIndex, ThePatternTableLengthFollowsLastPattern) {
  ModuleDescription m;
  m.patterns = {Pattern{}, Pattern{}, Pattern{}};
  m.orderList = {0, 1, 2};
  m.tracks = {{1, {skip(64)}}};
  const auto bytes = buildModule(m);
  TrackIndex index{};
  indexTracks(ModuleView(bytes), index);
  // Three patterns of nine two-byte numbers take 54 bytes; the count and the record's number
  // follow.
  EXPECT_EQ(index[1], 0x430 + 3 * 18 + 2 + 2);
}

struct BadModule {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::string_view problem;
};

// Cuts the file at the given size or pads it with zeros.
std::vector<std::uint8_t> withSize(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// A playable module of 44Ah bytes whose single record has 1 + 63 = 64 rows. Apart from the empty
// file, the bad modules below change one field or the size of it.
ModuleDescription oneTrack() {
  ModuleDescription m;
  m.tracks = {{0, {note(C, 4, 1), skip(63)}}};
  return m;
}

TEST(ModuleProblem, NamesEveryFileThatCannotBePlayed) {
  const auto good = buildModule(oneTrack());
  ModuleDescription number576 = oneTrack();
  number576.tracks[0].number = 576;
  ModuleDescription longSong = oneTrack();
  longSong.songLength = 129;
  ModuleDescription badOrder = oneTrack();
  badOrder.orderList = {0, 1};
  ModuleDescription shortCount = oneTrack();
  shortCount.trackCount = 2;
  ModuleDescription bigPatternTable = oneTrack();
  bigPatternTable.lastPattern = 200;

  // 441h is one byte short of the pattern table, 445h holds half of the track number at 444h, and
  // 448h holds two of the three event bytes at 446h. A lastPattern of 200 asks for 201 * 18 = 3618
  // table bytes.
  const std::vector<BadModule> cases = {
      {"empty file", {}, "the file ends inside the header"},
      {"inside the header", withSize(good, 0x42F), "the file ends inside the header"},
      {"inside the pattern table", withSize(good, 0x441), "the file ends inside the pattern table"},
      {"table of lastPattern 200", buildModule(bigPatternTable), "the file ends inside the pattern table"},
      {"inside a track number", withSize(good, 0x445), "the file ends inside a track record"},
      {"inside an event", withSize(good, 0x448), "the file ends inside a track record"},
      {"before the last row", withSize(good, good.size() - 1), "the file ends inside a track record"},
      {"fewer records than counted", buildModule(shortCount), "the file ends inside a track record"},
      {"track number 576", buildModule(number576), "a track number is 576 or more"},
      {"song length 129", buildModule(longSong), "the song length is above 128"},
      {"order entry above lastPattern", buildModule(badOrder),
       "the order list names a pattern above the last pattern"},
      {"65536 bytes", withSize(good, 65536), "the file is larger than 65535 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(moduleProblem(c.bytes), c.problem) << c.name;
}

TEST(ModuleProblem, AcceptsTheEdgesOfTheFormat) {
  EXPECT_EQ(moduleProblem(buildModule(oneTrack())), std::nullopt);

  ModuleDescription noSong = oneTrack();
  noSong.songLength = 0;  // plays position 0 like a song of length 1
  EXPECT_EQ(moduleProblem(buildModule(noSong)), std::nullopt);

  ModuleDescription unplayedEntries = oneTrack();
  unplayedEntries.orderList = {0, 7, 200};
  unplayedEntries.songLength = 1;  // entries past the song length are never played
  EXPECT_EQ(moduleProblem(buildModule(unplayedEntries)), std::nullopt);

  ModuleDescription full = oneTrack();
  full.songLength = 128;
  full.orderList.assign(128, 0);
  full.patterns[0] = Pattern{575, 0, 0, 0, 0, 0, 0, 0, 0};  // a number no record carries
  // 575 is the highest number accepted, and one skip item of 127 rows may close a record although
  // only 64 are needed.
  full.tracks.push_back({575, {skip(0x7F)}});
  full.tracks.push_back({9, {raw({0x80}), skip(64)}});  // 80h counts no rows in the layout
  auto bytes = buildModule(full);
  EXPECT_EQ(moduleProblem(bytes), std::nullopt);
  bytes.resize(65535, 0);  // the largest size the format can address
  EXPECT_EQ(moduleProblem(bytes), std::nullopt);
}

TEST(ModuleView, ReadsOutsideTheFileGiveZero) {
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  const ModuleView view(bytes);
  EXPECT_EQ(view.word(1), 0x0302);
  EXPECT_EQ(view.word(2), 0x0003);
  EXPECT_EQ(view.byte(99), 0);
  EXPECT_TRUE(view.holds(0, 3));
  EXPECT_FALSE(view.holds(1, 3));
  // A range that starts behind the end is refused even when it is empty.
  EXPECT_FALSE(view.holds(4, 0));
  EXPECT_EQ(view.songLength(), 0);
}

}  // namespace
}  // namespace bravik::music
