/*
 * Checks how a game picks its first player, passes the turn on and words the question of whom to
 * hand on to. gameOf seats the names from slot 1 up; the turn tests then set the holder by name,
 * call advanceTurn and compare the resulting name. First slots and prompts are compared directly,
 * without a game.
 */
#include "state/turns.h"

#include <gtest/gtest.h>

namespace bravik::state {
namespace {

GameState gameOf(std::initializer_list<const char*> names) {
  GameState game;
  int n = 0;
  for (const char* name : names) game.slot(++n).name = name;
  game.playerCount = static_cast<std::uint8_t>(n);
  return game;
}

TEST(FirstPlayer, Bands) {
  struct Case {
    std::uint32_t r;
    int players, slot;
  };
  // A band includes its upper edge: 10 still gives slot 1 and 11 gives slot 2, just as 30 gives
  // slot 3 and 31 slot 4.
  const Case cases[] = {{0, 2, 1},  {10, 2, 1}, {11, 2, 2}, {19, 2, 2}, {20, 3, 2}, {21, 3, 3}, {29, 3, 3},
                        {25, 4, 3}, {30, 4, 3}, {31, 4, 4}, {39, 4, 4}, {10, 4, 1}, {11, 4, 2}};
  for (const Case& c : cases) EXPECT_EQ(firstPlayerSlot(c.r, c.players), c.slot) << c.r << "/" << c.players;
}

TEST(AdvanceTurn, RotationRunsDownwards) {
  struct Case {
    int players;
    const char* holder;
    const char* next;
  };
  // A holder who matches no name passes the turn to A among two players, but stays unchanged among
  // three.
  const Case cases[] = {{2, "A", "B"}, {2, "B", "A"}, {2, "?", "A"}, {3, "C", "B"}, {3, "B", "A"}, {3, "A", "C"},
                        {3, "?", "?"}, {4, "D", "C"}, {4, "C", "B"}, {4, "B", "A"}, {4, "A", "D"}};
  for (const Case& c : cases) {
    GameState game = c.players == 2   ? gameOf({"A", "B"})
                     : c.players == 3 ? gameOf({"A", "B", "C"})
                                      : gameOf({"A", "B", "C", "D"});
    game.turnName = c.holder;
    advanceTurn(game);
    EXPECT_EQ(game.turnName, c.next) << c.players << " " << c.holder;
  }
}

TEST(AdvanceTurn, NamesakesCountAsTheHigherSlot) {
  // Taken as slot 2, Sam would hand the turn to A, so getting Sam again shows that slot 3 was
  // meant.
  GameState game = gameOf({"A", "Sam", "Sam"});
  game.turnName = "Sam";
  advanceTurn(game);  // slot 3 -> slot 2: the same name again
  EXPECT_EQ(game.turnName, "Sam");
  GameState two = gameOf({"Sam", "Sam"});
  two.turnName = "Sam";
  advanceTurn(two);
  EXPECT_EQ(two.turnName, "Sam");
}

TEST(HandOnPrompt, OffersTheOtherPlayers) {
  EXPECT_EQ(handOnPrompt(3, 3), "Wich Player? 1 or 2 ");
  EXPECT_EQ(handOnPrompt(3, 2), "Wich Player? 1 or 3 ");
  EXPECT_EQ(handOnPrompt(3, 1), "Wich Player? 2 or 3 ");
  EXPECT_EQ(handOnPrompt(4, 4), "Wich Player? 1,2 or 3 ");
  EXPECT_EQ(handOnPrompt(4, 3), "Wich Player? 1,2 or 4 ");
  EXPECT_EQ(handOnPrompt(4, 2), "Wich Player? 1,3 or 4 ");
  EXPECT_EQ(handOnPrompt(4, 1), "Wich Player? 2,3 or 4 ");
}

}  // namespace
}  // namespace bravik::state
