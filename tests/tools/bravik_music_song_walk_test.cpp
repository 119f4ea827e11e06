// Where a song goes and when, as the audio tools find it, checked against the player itself.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "music/module_builder.h"
#include "music_tools/render.h"
#include "music_tools/render_walk.h"

namespace bravik::music {
namespace {

using namespace testing;

// Two patterns, played 0, 1, 0; channel 1 carries the given effects in pattern 1 (and in
// pattern 0), channel 0 a note every four rows.
std::vector<std::uint8_t> jumpingSong(std::vector<Item> effects, std::vector<Item> first = {skip(64)}) {
  ModuleDescription m;
  m.instruments[0] = Instrument::numbered(0x10);
  m.orderList = {0, 1, 0};
  m.patterns = {Pattern{0, 1, 1, 1, 1, 1, 1, 1, 1}, Pattern{0, 2, 1, 1, 1, 1, 1, 1, 1}};
  std::vector<Item> notes;
  for (int r = 0; r < 16; ++r) {
    notes.push_back(note(static_cast<std::uint8_t>(1 + r % 12), 4, 1));
    notes.push_back(skip(3));
  }
  m.tracks = {{0, notes}, {1, std::move(first)}, {2, std::move(effects)}};
  return buildModule(m);
}

SongWalk walk(const std::vector<std::uint8_t>& module) { return walkModule(module); }

TEST(SongWalk, FollowsSpeedTempoJumpsAndBreaks) {
  struct Case {
    const char* name;
    std::vector<Item> effects;  // channel 1 of pattern 1
    std::size_t rows;
    double seconds;
    std::size_t loopIndex;
  };
  const Case cases[] = {
      {"plain: three patterns at 120 ms a row", {skip(64)}, 192, 192 * 0.12, 0},
      {"break at row 32 to row 0 of the next position",
       {skip(32), effectOnly(6, 0), skip(31)},
       64 + 33 + 64,
       161 * 0.12,
       0},
      {"break to row 70 & 3Fh = 6 of the next position",
       {effectOnly(6, 70), skip(63)},
       64 + 1 + 58,
       123 * 0.12,
       0},
      {"jump back to position 0 at row 15", {skip(15), effectOnly(5, 0), skip(48)}, 64 + 16, 80 * 0.12, 0},
      {"jump beyond the song restarts it", {effectOnly(5, 9), skip(63)}, 65, 65 * 0.12, 0},
      {"speed 3 from pattern 1 on: the loop begins at position 1, row 1",
       {effectOnly(7, 3), skip(63)},
       4 * 64 + 1,
       (64 * 6 + 3 * 64 * 3 + 3) / 50.0,
       65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SongWalk w = walk(jumpingSong(c.effects));
    EXPECT_TRUE(w.repeats);
    EXPECT_EQ(w.rows.size(), c.rows);
    EXPECT_NEAR(w.seconds(), c.seconds, 0.01);
    EXPECT_EQ(w.loopIndex, c.loopIndex);
  }
}

TEST(SongWalk, MissingTracksAreEmptyRowsAndALengthOfZeroPlaysPositionZero) {
  // As the player reads them: no source format could hold this module, the game plays it.
  ModuleDescription m;
  m.songLength = 0;
  m.orderList = {0};
  m.patterns = {Pattern{0, 99, 99, 99, 99, 99, 99, 99, 99}};
  m.tracks = {{0, {effectOnly(7, 3), skip(63)}}};
  const SongWalk w = walk(buildModule(m));
  EXPECT_EQ(w.rows.size(), 65u) << "64 rows at speed 6, then row 0 again at speed 3";
  EXPECT_EQ(w.loopIndex, 1u);
  EXPECT_NEAR(w.loopSeconds(), 64 * 3 / 50.0, 0.001);
}

TEST(SongWalk, TempoChangesTheTickRate) {
  const SongWalk w = walk(jumpingSong({effectOnly(7, 100), skip(63)}));
  // Pattern 1 and the third position run at 100 Hz (divisor 11931), then it repeats from
  // position 0 at that rate.
  ASSERT_GT(w.rows.size(), 64u);
  EXPECT_EQ(w.rows[64].divisor, 11931u);
  EXPECT_EQ(w.rows[63].divisor, playerDivisor);
  EXPECT_EQ(w.rows.back().divisor, 11931u);
}

TEST(SongWalk, RowTicksAreWhereThePlayerPlaysTheRows) {
  // Fast ticks keep the rendering short: speed 1 at 127 Hz, then speed 2 and a break.
  const auto module = jumpingSong({effectOnly(7, 2), skip(20), effectOnly(6, 40), skip(42)},
                                  {effectOnly(7, 1), effectOnly(7, 127), skip(62)});
  const SongWalk w = walk(module);
  ModuleRenderer renderer(module);
  // The player's (position, row) after each tick: it moves on at every row tick.
  std::vector<std::tuple<std::uint64_t, int, int>> played;
  auto where = std::tuple(0, 0);
  std::vector<std::int16_t> chunk(2000);
  while (renderer.clock().ticks() < w.ticksFor(2)) {
    const auto n = std::max<std::uint64_t>(1, renderer.clock().samplesUntilTick());
    renderer.render(std::span<std::int16_t>(chunk.data(), std::min<std::size_t>(chunk.size(), n)));
    const auto now = std::tuple(int{renderer.workArea().orderPosition}, int{renderer.workArea().row});
    if (now != where) played.emplace_back(renderer.clock().ticks(), std::get<0>(where), std::get<1>(where));
    where = now;
  }
  ASSERT_GE(played.size(), w.rows.size());
  for (std::size_t i = 0; i < w.rows.size(); ++i) {
    EXPECT_EQ(std::get<0>(played[i]), w.rows[i].tick) << "row " << i;
    EXPECT_EQ(std::get<1>(played[i]), w.rows[i].position) << "row " << i;
    EXPECT_EQ(std::get<2>(played[i]), w.rows[i].row) << "row " << i;
  }
  // And the row sounding at any tick, the second time round too.
  for (const auto& [tick, position, row] : played) {
    EXPECT_EQ(w.rowAt(tick).position, position) << "tick " << tick;
    EXPECT_EQ(w.rowAt(tick).row, row) << "tick " << tick;
  }
  EXPECT_EQ(w.rowAt(0).tick, w.rows.front().tick);
  // The second time round repeats the looped part, tick for tick.
  const std::uint64_t looped = w.endTick - w.rows[w.loopIndex].tick;
  for (std::size_t i = w.loopIndex; i < w.rows.size() && i + w.rows.size() - w.loopIndex < played.size(); ++i)
    EXPECT_EQ(std::get<0>(played[i + w.rows.size() - w.loopIndex]), w.rows[i].tick + looped);
}

}  // namespace
}  // namespace bravik::music
