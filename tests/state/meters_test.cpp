/*
 * Tests the arithmetic behind the players' beer meters, together with two operations on the whole
 * game state: resetting counters and capitalising names. computeMeters reads each slot's total and
 * the settings and stores a percentage and a length of 0 to 20 cells, which the board drawing uses
 * later.
 */
#include <gtest/gtest.h>

#include "state/game_state.h"
#include "state/scoreboard.h"

namespace bravik::state {
namespace {

TEST(ComputeMeters, CellCounts) {
  struct Case {
    int beerLimit, sipsPerBeer, total, percent, cells;
  };
  // Percent is total * 100 / (beerLimit * sipsPerBeer) rounded down, with one cell for each full 5
  // percent. With 15 * 15 = 225, a total of 112 gives 49 and 9 cells, and 113 gives 50 and 10. 239
  // gives 106, but the meter stops at 20 cells.
  const Case cases[] = {
      {15, 15, 0, 0, 0},
      {15, 15, 11, 4, 0},
      {15, 15, 12, 5, 1},
      {15, 15, 112, 49, 9},
      {15, 15, 113, 50, 10},
      {15, 15, 224, 99, 19},
      {15, 15, 225, 100, 20},
      {15, 15, 239, 106, 20},
      {15, 15, 240, 106, 20},
      // 266 % wraps to 10 in 8 bits; 40 whole beers fill the meter anyway.
      {15, 15, 600, 10, 20},
      {50, 15, 700, 93, 18},
      // Zero settings: no meter, no crash.
      {0, 15, 500, 0, 0},
      {15, 0, 500, 0, 0},
      {0, 0, 65535, 0, 0},
  };
  for (const Case& c : cases) {
    GameState game;
    Settings s = defaultSettings();
    s.beerLimit = static_cast<std::uint8_t>(c.beerLimit);
    s.sipsPerBeer = static_cast<std::uint8_t>(c.sipsPerBeer);
    game.slot(2).total = static_cast<std::uint16_t>(c.total);
    computeMeters(game, s);
    EXPECT_EQ(game.slot(2).meterPercent, c.percent) << c.beerLimit << "x" << c.sipsPerBeer << " " << c.total;
    EXPECT_EQ(game.slot(2).meterLength, c.cells) << c.beerLimit << "x" << c.sipsPerBeer << " " << c.total;
    // Slot 4 has no sips, so its meter must stay empty whatever slot 2 holds.
    EXPECT_EQ(game.slot(4).meterLength, 0);
  }
}

TEST(WholeBeers, ZeroSipsPerBeerShowsNone) {
  EXPECT_EQ(wholeBeers(14, 15), 0);
  EXPECT_EQ(wholeBeers(15, 15), 1);
  // Zero sips per beer has to be caught before dividing.
  EXPECT_EQ(wholeBeers(500, 0), 0);
}

TEST(GameStateOps, ResetCountersKeepsNamesAndTurn) {
  GameState game;
  game.playerCount = 2;
  game.slot(1) = {"ann", 5, 6, 7, 8, 9};
  // Slot 4 lies beyond playerCount 2, yet its counters must be cleared too.
  game.slot(4).total = 3;
  game.turnName = "ann";
  game.streak = 2;
  game.pot = 9;
  resetCounters(game);
  for (const Player& p : game.players) {
    EXPECT_EQ(p.thisRound + p.highScore + p.total + p.meterPercent + p.meterLength, 0);
  }
  EXPECT_EQ(game.slot(1).name, "ann");
  EXPECT_EQ(game.turnName, "ann");
  EXPECT_EQ(game.streak, 2);
  // The pot restarts at 1, not 0, while the streak is left alone.
  EXPECT_EQ(game.pot, 1);
}

TEST(GameStateOps, CapitalizeNames) {
  struct Case {
    int playerCount;
    std::array<const char*, 4> before, after;
  };
  // Only slots up to playerCount change, and only a first letter from a to z. Digits, spaces,
  // empty names and code page letters such as \x84 stay as they are.
  const Case cases[] = {
      {2, {"bob", "BOB", "cy", "dee"}, {"Bob", "BOB", "cy", "dee"}},
      {3, {"1st", " al", "zed", "dee"}, {"1st", " al", "Zed", "dee"}},
      {4, {"\x84sa", "aB", "x", "d"}, {"\x84sa", "AB", "X", "D"}},
      {2, {"", "b", "", ""}, {"", "B", "", ""}},
  };
  for (const Case& c : cases) {
    GameState game;
    game.playerCount = static_cast<std::uint8_t>(c.playerCount);
    for (int n = 1; n <= 4; ++n) game.slot(n).name = c.before[static_cast<std::size_t>(n - 1)];
    capitalizeNames(game);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(game.slot(n).name, c.after[static_cast<std::size_t>(n - 1)]);
  }
}

}  // namespace
}  // namespace bravik::state
