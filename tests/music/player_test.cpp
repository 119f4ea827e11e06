/*
 * Runs a Player on a RecordingChip that serves as both of its constructor arguments, and compares
 * the register writes of single ticks and the WorkArea after them. Starting resets the chip,
 * clears the work area and installs the tick; from then on a row is played on each sixth tick, and
 * effects run on the ticks between. Row r of the first pass therefore sounds on tick 6 * (r + 1),
 * which is index 6 * r + 5 in the lists ticks() returns. The tests move from starting and stopping
 * through rows and jumps to modules that moduleProblem would refuse or that hold arbitrary bytes.
 */
#include "music/player.h"

#include <gtest/gtest.h>

#include "music/player_fixture.h"

namespace bravik::music {
namespace {

using namespace testing;

TEST_F(PlayerTest, StartResetsTheChipThenInstallsTheTickAt50HzUnderTheLock) {
  // The pointer is only a recognizable address for an earlier handler. It is compared and no tick
  // runs while it is installed, so it is not called.
  platform::TickHandler* bios = reinterpret_cast<platform::TickHandler*>(&chip);
  chip.handler = bios;
  module = buildModule(channelZero({skip(64)}));
  // Called directly because start() clears the recorded writes that this test inspects.
  player.startPlayer(module, work);
  EXPECT_EQ(chip.writes.size(), 257u) << "resetSynth before the tick is installed";
  // 5D37h is 23863, and the PC timer clock of about 1193182 Hz divided by it gives 50 Hz. The
  // FFFFh written on stopping brings back the slow rate of about 18.2 Hz.
  EXPECT_EQ(chip.divisors, std::vector<std::uint16_t>{0x5D37});
  EXPECT_EQ(chip.handler, &player);
  EXPECT_FALSE(chip.wroteHandlerWhileUnlocked);
  EXPECT_FALSE(chip.locked);
  EXPECT_TRUE(player.playing());
  EXPECT_EQ(work.tickCountdown, 6);
  EXPECT_EQ(work.speed, 6);
  EXPECT_EQ(work.orderPosition, 0);
  EXPECT_EQ(work.row, 0);

  chip.clear();
  player.stopPlayer();
  EXPECT_EQ(chip.divisors, std::vector<std::uint16_t>{0xFFFF});
  EXPECT_EQ(chip.handler, bios) << "the handler found at start is put back";
  EXPECT_FALSE(chip.wroteHandlerWhileUnlocked);
  EXPECT_EQ(chip.writes.size(), 257u) << "then every channel is silenced";
  EXPECT_FALSE(player.playing());
}

TEST_F(PlayerTest, StartClearsTheWorkAreaLeftByTheLastSong) {
  work.row = 40;
  work.channels[3].volume = 12;
  // A leftover position would be taken as the place of track data in the new module. Channel 8
  // names track 99, which has no record, so its position must be 0.
  work.readPosition[8] = 999;
  start(channelZero({skip(64)}));
  EXPECT_EQ(work.row, 0);
  EXPECT_EQ(work.channels[3].volume, 0);
  EXPECT_EQ(work.readPosition[8], 0);
}

TEST_F(PlayerTest, StopWithNothingPlayingLeavesTheTimerAlone) {
  platform::TickHandler* bios = reinterpret_cast<platform::TickHandler*>(&chip);
  chip.handler = bios;
  // No start has saved a handler, so putting one back here would overwrite the handler that is
  // installed. The second call checks that stopping twice is harmless to the timer as well.
  player.stopPlayer();
  player.stopPlayer();
  EXPECT_TRUE(chip.divisors.empty());
  EXPECT_EQ(chip.handler, bios);
  EXPECT_EQ(chip.locks, 0);
  // Only the reset of a chip that is at rest already: nothing audible changes.
  for (const auto& w : chip.writes)
    EXPECT_TRUE(w.reg == 0x02 || w.reg == 0x01 || w.value == (w.reg >= 0x40 && w.reg <= 0x5F ? 0x3F : 0));
}

TEST_F(PlayerTest, StartingAgainStopsTheSongFirst) {
  platform::TickHandler* bios = reinterpret_cast<platform::TickHandler*>(&chip);
  chip.handler = bios;
  start(channelZero({skip(64)}));
  // At this point the installed handler is the player itself. Saving it without stopping first
  // would make the later stop put the player back.
  start(channelZero({skip(64)}));
  player.stopPlayer();
  EXPECT_EQ(chip.handler, bios) << "the player never saves itself as the old handler";
}

TEST(PlayerLifetime, DestroyingAPlayingPlayerGivesTheTimerBack) {
  RecordingChip chip;
  WorkArea work;
  // The chip, the work area and the bytes are declared outside this block so that they outlive the
  // player, whose destructor still uses the timer.
  const auto bytes = buildModule(PlayerTest::oneInstrument());
  {
    Player player(chip, chip);
    player.startPlayer(bytes, work);
    chip.clear();
  }
  EXPECT_EQ(chip.handler, nullptr);
  EXPECT_EQ(chip.divisors, std::vector<std::uint16_t>{0xFFFF});
}

TEST_F(PlayerTest, WithoutAChipNothingMoves) {
  // Bit 6 is set in FFh, so the presence test fails and a tick returns before it even counts down.
  chip.statusValue = 0xFF;
  start(channelZero({note(C, 4, 1), skip(63)}));
  EXPECT_EQ(chip.handler, &player) << "the tick is installed all the same";
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(tick().empty());
  EXPECT_EQ(work.tickCountdown, 6);
  EXPECT_EQ(work.row, 0);
}

TEST_F(PlayerTest, TheFirstRowSoundsOnTheSixthTickAndEachRowSixTicksLater) {
  start(channelZero({note(C, 4, 1), note(D, 4, 1), skip(62)}));
  const auto all = ticks(12);
  for (int t : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}) EXPECT_TRUE(all[t].empty()) << "tick " << t + 1;
  ASSERT_EQ(all[5].size(), 16u);
  EXPECT_EQ(all[5].back(), (RegisterWrite{0xB0, 0x31})) << "C4 keyed on";
  ASSERT_EQ(all[11].size(), 16u);
  // The high byte matches that of C4 because both F-numbers, 343 and 385, lie between 256 and 511:
  // 20h + (4 << 2) + 1 = 31h. Only the A0h write tells the notes apart.
  EXPECT_EQ(all[11].back(), (RegisterWrite{0xB0, 0x31})) << "D4: F-number 385 (181h)";
  EXPECT_EQ(all[11][13], (RegisterWrite{0xA0, 0x81}));
  // The row field names the row to be played next, so it is 2 after rows 0 and 1.
  EXPECT_EQ(work.row, 2);
}

TEST_F(PlayerTest, SkipItemsGiveEmptyQuietRowsAndTheNextItemFollows) {
  // Row 0 slides up, rows 1-2 are empty, row 3 slides on without a new note.
  start(channelZero({note(C, 4, 1, 1, 10), skip(2), effectOnly(1, 10), skip(60)}));
  const auto all = ticks(25);
  // Two writes of the slide and sixteen of the note. The note writes the plain C4, but the slide
  // keeps its own sum: +10 on this tick, +20 on the next and +60 on tick 11.
  ASSERT_EQ(all[5].size(), 18u);
  EXPECT_EQ(std::vector(all[5].begin(), all[5].begin() + 2), pitchWrites(0, 353, 4))
      << "the row's slide runs before its note starts";
  EXPECT_EQ(all[6], pitchWrites(0, 342 + 21, 4)) << "C4 (1377) + 20";
  EXPECT_EQ(all[10], pitchWrites(0, 342 + 61, 4));
  for (int t = 11; t < 23; ++t) EXPECT_TRUE(all[t].empty()) << "tick " << t + 1;
  // Row 3: the volume is rewritten (no note), then the slide goes on from +60.
  ASSERT_EQ(all[23].size(), 4u);
  EXPECT_EQ(std::vector(all[23].begin() + 2, all[23].end()), pitchWrites(0, 342 + 71, 4));
  EXPECT_EQ(all[24], pitchWrites(0, 342 + 81, 4));
}

TEST_F(PlayerTest, SkipCountHoldsTheQuietFlagAndTheRowsLeft) {
  start(channelZero({skip(3), note(C, 4, 1), skip(60)}));
  // Row 0 uses up one of the three rows, which leaves 80h + 2. The flag stays set through row 2,
  // and the event on row 3 clears it.
  ticks(6);
  EXPECT_EQ(work.skipCount[0], 0x82);
  ticks(6);
  EXPECT_EQ(work.skipCount[0], 0x81);
  ticks(12);
  EXPECT_EQ(work.skipCount[0], 0x00) << "row 3 holds an event";
}

// Patterns 0..2 in order; channel 0 and channel 3 play the given items in pattern 0, and the
// given later tracks in pattern 1.
ModuleDescription jumps(std::vector<Item> channel0, std::vector<Item> channel3) {
  // Tracks 20 and 21 both have a note on row 6 (3 + 1 + 2 rows and 6 rows come before), so
  // entering pattern 1 there shows whether each track was wound forward correctly. The arpeggio on
  // channel 1 shows whether running effects survive the jump.
  ModuleDescription m = PlayerTest::oneInstrument();
  m.orderList = {0, 1, 2};
  m.patterns = {Pattern{10, 11, 99, 13, 99, 99, 99, 99, 99}, Pattern{20, 21, 99, 99, 99, 99, 99, 99, 99},
                Pattern{}};
  m.tracks = {{10, std::move(channel0)},
              {11, {note(C, 4, 1, 0, 47), skip(63)}},  // an arpeggio beside the jump
              {13, std::move(channel3)},
              {20, {skip(3), note(C, 4, 1), skip(2), note(E, 4, 1), skip(57)}},
              {21, {skip(6), note(G, 4, 1), skip(57)}},
              {0, {skip(64)}}};
  return m;
}

TEST_F(PlayerTest, PatternBreakToRowZeroGoesOnAtTheNextPosition) {
  start(jumps({effectOnly(6, 0), skip(63)}, {skip(64)}));
  ticks(6);
  // The jump takes effect within the tick that plays its row, and the first row of the new pattern
  // waits for the next six ticks.
  EXPECT_EQ(work.orderPosition, 1);
  EXPECT_EQ(work.row, 0);
  EXPECT_EQ(work.skipCount[1] & quietFlag, 0) << "a break to row 0 ends no effect early";
  EXPECT_FALSE(tick().empty()) << "the arpeggio runs on";
  ticks(5);
  EXPECT_EQ(work.row, 1);
  // Row 0 has read the one-byte item skip(3), so the position is one past the start of track 20.
  EXPECT_EQ(work.readPosition[0], work.trackStart[20] + 1);
}

TEST_F(PlayerTest, PatternBreakTo70EntersEveryTrackAtRow6AndQuietsTheRow) {
  start(jumps({effectOnly(6, 70), skip(63)}, {skip(64)}));
  ticks(6);
  EXPECT_EQ(work.orderPosition, 1);
  EXPECT_EQ(work.row, 6) << "70 and 3Fh";
  for (int c = 0; c < 9; ++c) EXPECT_NE(work.skipCount[c] & quietFlag, 0) << c;
  for (int t = 7; t <= 11; ++t) EXPECT_TRUE(tick().empty()) << "the arpeggio stops at once";
  const auto row6 = tick();
  // Two notes of sixteen writes, channel 0 first. Index 13 is the low F-number byte and index 15
  // the write that keys the note on.
  ASSERT_EQ(row6.size(), 32u);
  EXPECT_EQ(row6[13], (RegisterWrite{0xA0, 0xB0})) << "channel 0 plays E4, its row 6";
  EXPECT_EQ(row6[15], (RegisterWrite{0xB0, 0x31}));
  EXPECT_EQ(row6[16 + 13], (RegisterWrite{0xA1, 0x02})) << "channel 1 plays G4, its row 6";
  EXPECT_EQ(row6[16 + 15], (RegisterWrite{0xB1, 0x32}));
  EXPECT_EQ(work.row, 7);
}

TEST_F(PlayerTest, PatternBreakOnTheLastPositionRestartsTheSong) {
  ModuleDescription m = jumps({effectOnly(6, 70), skip(63)}, {skip(64)});
  // With one position there is no next one, so the song goes back to its start and the row 70 &
  // 3Fh = 6 is dropped.
  m.songLength = 1;
  start(m);
  ticks(6);
  EXPECT_EQ(work.orderPosition, 0);
  EXPECT_EQ(work.row, 0);
}

TEST_F(PlayerTest, PositionJumpsGoToRowZeroAndPastTheEndToTheStart) {
  struct Case {
    std::uint8_t parameter;
    std::uint8_t position;
  };
  // The song has three positions, so 2 is the last valid target, and 3 and 127 lead to position 0.
  for (const Case c : {Case{2, 2}, Case{0, 0}, Case{3, 0}, Case{127, 0}}) {
    start(jumps({effectOnly(5, c.parameter), skip(63)}, {skip(64)}));
    ticks(6);
    EXPECT_EQ(work.orderPosition, c.position) << int{c.parameter};
    EXPECT_EQ(work.row, 0) << int{c.parameter};
  }
}

TEST_F(PlayerTest, OfTwoJumpsInOneRowTheHigherChannelDecidesPositionAndRow) {
  start(jumps({effectOnly(5, 2), skip(63)}, {effectOnly(6, 5), skip(63)}));
  ticks(6);
  // The break counts from the position being played, 0 + 1, and not from the target 2 that channel
  // 0 set just before.
  EXPECT_EQ(work.orderPosition, 1);
  EXPECT_EQ(work.row, 5);

  start(jumps({effectOnly(6, 5), skip(63)}, {effectOnly(5, 2), skip(63)}));
  ticks(6);
  EXPECT_EQ(work.orderPosition, 2);
  // In the opposite order the jump on channel 3 also replaces row 5 of the earlier break with 0.
  EXPECT_EQ(work.row, 0);
}

TEST_F(PlayerTest, AfterTheLastRowOfTheLastPositionTheSongStartsAgain) {
  struct Case {
    std::uint8_t songLength;
    std::uint8_t secondPosition;
  };
  for (const Case c : {Case{2, 1}, Case{0, 0}}) {
    ModuleDescription m = jumps({skip(64)}, {skip(64)});
    m.songLength = c.songLength;
    start(m);
    // These 378 ticks play rows 0 to 62. The next six play row 63 and move to the following
    // position.
    ticks(6 + 6 * 62);
    EXPECT_EQ(work.row, 63);
    ticks(6);
    EXPECT_EQ(work.orderPosition, c.secondPosition) << int{c.songLength};
    EXPECT_EQ(work.row, 0);
    // One more pattern of 64 rows. A song length of 0 behaves as 1, so that case has returned to
    // position 0 both times.
    ticks(6 * 64);
    EXPECT_EQ(work.orderPosition, 0) << int{c.songLength};
    EXPECT_EQ(work.row, 0);
  }
}

TEST_F(PlayerTest, TracksThatNoRecordCarriesPlayEmptyRows) {
  ModuleDescription m = oneInstrument();
  m.patterns = {Pattern{7, 600, 0xFFFF, 7, 7, 7, 7, 7, 7}};
  m.tracks = {{8, {note(C, 4, 1), skip(63)}}};
  start(m);
  // 130 rows cover two passes of the pattern and part of a third. Track 8 holds a note, so reading
  // data for a track with no record could be heard.
  for (int t = 0; t < 6 * 130; ++t) ASSERT_TRUE(tick().empty()) << "tick " << t + 1;
  for (int c = 0; c < 9; ++c) EXPECT_EQ(work.skipCount[c], quietFlag) << c;
}

TEST_F(PlayerTest, SkipItem80hIsOneEmptyRow) {
  // In playback 80h fills one row, unlike in the record layout, where it counts none. The three
  // items therefore cover 65 rows, of which 64 are played.
  start(channelZero({raw({0x80}), note(C, 4, 1), skip(63)}));
  const auto all = ticks(12);
  EXPECT_TRUE(all[5].empty());
  EXPECT_EQ(work.skipCount[0], 0);
  EXPECT_EQ(all[11].size(), 16u) << "the note on the next row";
}

TEST_F(PlayerTest, InstrumentsAbove26AndNotesAbove12StartNothing) {
  start(channelZero({event(C, 4, 27), event(13, 4, 1), skip(62)}));
  const auto all = ticks(12);
  EXPECT_TRUE(all[5].empty()) << "instrument 27 counts as none";
  // No note has started, so the levels are still 0.
  EXPECT_EQ(all[11], (std::vector<RegisterWrite>{{0x43, 0x00}, {0x40, 0x00}}))
      << "note 13 counts as none: only the volume of instrument 1 is written";
  // An event without a usable instrument still stores its note, and the invalid note on row 1 does
  // not overwrite it.
  EXPECT_EQ(work.channels[0].note, C) << "the C of row 0 stays the channel's note";
}

TEST_F(PlayerTest, ATrackCutShortByTheFileEndsInEmptyRows) {
  // Passed to the player without the load-time check: the last event lacks a byte.
  auto bytes = buildModule(channelZero({note(C, 4, 1), note(D, 4, 1), skip(62)}));
  // This removes the skip item and the third byte of D4, so row 1 finds only two of the three
  // bytes it needs. Rows 1 to 63 stay empty, and tick 390 plays row 0 again.
  bytes.resize(bytes.size() - 2);
  startBytes(bytes);
  const auto all = ticks(6 + 6 * 64);
  EXPECT_EQ(all[5].size(), 16u);
  for (std::size_t t = 6; t + 1 < all.size(); ++t) ASSERT_TRUE(all[t].empty()) << t + 1;
  EXPECT_EQ(all.back().size(), 16u) << "the song starts again";
}

// Hand-made modules outside the format, played without the load-time check: each runs three
// passes of its song inside its bytes, and position and row stay in range.
TEST_F(PlayerTest, CraftedModulesPlayInsideTheirBytes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  // The cut removes bytes from the end of the built file, for modules that break off inside an
  // item.
  const auto add = [&](const char* name, const ModuleDescription& m, std::size_t cut = 0) {
    auto bytes = buildModule(m);
    bytes.resize(bytes.size() - cut);
    cases.push_back({name, std::move(bytes)});
  };
  {
    ModuleDescription m = channelZero({effectOnly(5, 0), effectOnly(5, 0)});
    m.tracks[0].items.push_back(skip(62));
    m.patterns[0] = allChannels(0);
    add("a jump to position 0 on row 0 of every channel", m);
  }
  {
    std::vector<Item> items{effectOnly(6, 63)};
    for (int i = 0; i < 70; ++i) items.push_back(raw({0x80}));
    items.push_back(skip(64));
    add("a break to row 63 over zero-row skip items", channelZero(items));
  }
  {
    ModuleDescription m = channelZero({effectOnly(6, 1), skip(63)});
    // Two rules of moduleProblem are broken at once: a length of at most 128, and order entries no
    // higher than lastPattern.
    m.songLength = 255;
    m.orderList.assign(128, 0xFF);
    add("song length 255, order entries above the last pattern", m);
  }
  {
    ModuleDescription m = channelZero({note(C, 4, 1), skip(63)});
    // 256 patterns would need 4608 bytes, which puts the track count far behind the end of this
    // file.
    m.lastPattern = 255;
    add("a pattern table reaching past the end of the file", m);
  }
  {
    ModuleDescription m = oneInstrument();
    m.patterns = {Pattern{0, 1, 576, 0xFFFF, 0, 0, 0, 0, 0}};
    // The last record consists of its number alone, so the data of track 0 would begin exactly at
    // the file size.
    m.tracks = {{1, {effectOnly(6, 40), skip(63)}}, {0, {}}};
    add("a track that starts at the end of the file, a break into it", m);
  }
  {
    ModuleDescription m = oneInstrument();
    m.patterns = {Pattern{0, 1, 1, 1, 1, 1, 1, 1, 1}};
    m.tracks = {{1, {effectOnly(6, 50), skip(63)}}, {0, {note(C, 4, 1), note(D, 4, 1), skip(62)}}};
    add("a break into a track cut inside an event", m, 2);
  }
  {
    ModuleDescription m = channelZero({skip(64)});
    // Only one record exists, so indexing has to stop at the end of the file and not at the count.
    m.trackCount = 0xFFFF;
    add("a track count far above the records", m);
  }
  {
    ModuleDescription m = channelZero({event(15, 7, 31, 3, 127), note(B, 7, 1, 3, 127), note(B, 7, 1, 4, 127),
                                       effectOnly(9, 127), note(B, 7, 1, 0, 127), effectOnly(1, 127), skip(58)});
    add("every field at its largest value", m);
  }
  for (const Case& c : cases) {
    startBytes(c.bytes);
    // The limit follows the player's rule that a song length of 0 counts as 1. A file too short to
    // hold the length byte gives 1 too.
    const std::uint8_t length = std::max<std::uint8_t>(module.size() > 0x3A4 ? module[0x3A4] : 0, 1);
    for (int t = 0; t < 3 * 6 * 64; ++t) {
      chip.runTicks(1);
      ASSERT_LT(work.row, 64) << c.name;
      ASSERT_LT(work.orderPosition, length) << c.name;
    }
    // A position equal to the size is allowed: it means that the track has reached the end of the
    // file.
    for (auto position : work.readPosition) EXPECT_LE(position, c.bytes.size()) << c.name;
  }
}

// Deterministic junk of several sizes, played without the load-time check.
TEST_F(PlayerTest, AnyBytesPlayWithoutReadingOutsideThem) {
  std::uint32_t seed = 12345;
  const auto next = [&] {
    // The unsigned product wraps by definition, so the same junk appears in each run and on each
    // platform.
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  // The sizes sit on the edges of the layout: 3A5h ends right after the song length, 42Fh is one
  // byte short of the header, 430h is the bare header, and 70000 exceeds what a 16-bit position
  // can reach.
  for (std::size_t size : {0u, 1u, 0x3A5u, 0x42Fu, 0x430u, 0x445u, 0x600u, 3000u, 70000u}) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = next();
    if (size > 0x3A5) bytes[0x3A4] = next() & 0x7F;  // now and then a short song
    startBytes(bytes);
    chip.runTicks(3000);
    // A song built from junk tracks: readable positions only.
    for (auto position : work.readPosition) EXPECT_LE(position, std::min<std::size_t>(size, 0xFFFF));
  }
  // With FFh throughout, the pattern table of 256 patterns ends at 1630h, still inside these 2000h
  // bytes, so track count and record numbers are really read, as FFFFh. There is no expectation
  // after the run; it passes by finishing.
  std::vector<std::uint8_t> ones(0x2000, 0xFF);
  startBytes(ones);
  chip.runTicks(3000);
}

}  // namespace
}  // namespace bravik::music
