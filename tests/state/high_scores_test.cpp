/*
 * Tests the ten-entry high score list: how players' scores are merged into it and how it is stored
 * as a 120-byte record. Merging changes the table in place, keeping each name with its score. The
 * record tests encode a table, check single offsets and decode it again, including input of the
 * wrong length.
 */
#include "state/high_scores.h"

#include <gtest/gtest.h>

#include <vector>

namespace bravik::state {
namespace {

std::array<Player, 4> playersWith(std::array<const char*, 4> names, std::array<int, 4> scores) {
  std::array<Player, 4> players;
  for (std::size_t i = 0; i < 4; ++i) {
    players[i].name = names[i];
    players[i].highScore = static_cast<std::uint8_t>(scores[i]);
  }
  return players;
}

// Needs at least ten entries, since the loop always reads ten.
HighScoreTable tableOf(std::vector<std::pair<const char*, int>> entries) {
  HighScoreTable t;
  for (std::size_t i = 0; i < 10; ++i) {
    t.names[i] = entries[i].first;
    t.scores[i] = static_cast<std::uint8_t>(entries[i].second);
  }
  return t;
}

// Players are taken in slot order, and each goes in before the first entry with a lower score.
// Ann's 12 enters first; Di's 12 is not above it but beats Cy's 7, so Di lands between them. Bob's
// 0 beats nothing and stays out.
TEST(HighScoreMerge, Cases) {
  struct Case {
    const char* what;
    HighScoreTable before;
    std::array<Player, 4> players;
    HighScoreTable after;
  };
  const HighScoreTable fresh = newHighScoreTable();
  // The last entry holds 5, so a new 5 stays out while a 30 goes in below "C" and pushes "J" off
  // the end.
  const HighScoreTable ladder = tableOf(
      {{"A", 50}, {"B", 40}, {"C", 30}, {"D", 20}, {"E", 10}, {"F", 9}, {"G", 8}, {"H", 7}, {"I", 6}, {"J", 5}});
  // The last case pins down that the search stops at the first lower entry: 5 beats the 1 at the
  // top and goes in there, although 90 stands below it.
  const Case cases[] = {
      {"equal scores keep slot order, zero never enters", fresh,
       playersWith({"Ann", "Bob", "Cy", "Di"}, {12, 0, 7, 12}),
       tableOf({{"Ann", 12},
                {"Di", 12},
                {"Cy", 7},
                {"None", 0},
                {"None", 0},
                {"None", 0},
                {"None", 0},
                {"None", 0},
                {"None", 0},
                {"None", 0}})},
      {"equal to entry 10 does not enter", ladder, playersWith({"Zed", "", "", ""}, {5, 0, 0, 0}), ladder},
      {"above entry 1 moves everyone down with their scores", ladder,
       playersWith({"Top", "", "", ""}, {99, 0, 0, 0}),
       tableOf({{"Top", 99},
                {"A", 50},
                {"B", 40},
                {"C", 30},
                {"D", 20},
                {"E", 10},
                {"F", 9},
                {"G", 8},
                {"H", 7},
                {"I", 6}})},
      {"below an equal entry", ladder, playersWith({"Mid", "", "", ""}, {30, 0, 0, 0}),
       tableOf({{"A", 50},
                {"B", 40},
                {"C", 30},
                {"Mid", 30},
                {"D", 20},
                {"E", 10},
                {"F", 9},
                {"G", 8},
                {"H", 7},
                {"I", 6}})},
      {"an unsorted list is not sorted first",
       tableOf(
           {{"L", 1}, {"M", 90}, {"N", 0}, {"O", 0}, {"P", 0}, {"Q", 0}, {"R", 0}, {"S", 0}, {"T", 0}, {"U", 0}}),
       playersWith({"New", "", "", ""}, {5, 0, 0, 0}),
       tableOf({{"New", 5},
                {"L", 1},
                {"M", 90},
                {"N", 0},
                {"O", 0},
                {"P", 0},
                {"Q", 0},
                {"R", 0},
                {"S", 0},
                {"T", 0}})},
  };
  for (const Case& c : cases) {
    // Works on a copy because the merge writes into the table it is given.
    HighScoreTable t = c.before;
    mergeHighScores(t, c.players);
    EXPECT_EQ(t, c.after) << c.what;
  }
}

TEST(HighScoreRecord, LayoutAndRoundTrip) {
  HighScoreTable t = newHighScoreTable();
  t.names[0] = "Ann";
  t.scores[0] = 200;
  const auto r = encodeHighScores(t);
  // A name takes 11 bytes, a length and 10 characters, so the second starts at 11 and the scores
  // follow at 10 * 11 = 110. Unused characters are 0.
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], 'A');
  EXPECT_EQ(r[4], 0);
  EXPECT_EQ(r[11], 4);
  EXPECT_EQ(r[12], 'N');
  EXPECT_EQ(r[110], 200);
  EXPECT_EQ(r[119], 0);
  EXPECT_EQ(decodeHighScores(r), t);
}

TEST(HighScoreRecord, ShortLongAndOverlongNames) {
  auto bytes = encodeHighScores(newHighScoreTable());
  // One byte short of a full record gives no table at all, while bytes after the first 120 are
  // ignored.
  EXPECT_FALSE(decodeHighScores(std::span(bytes).first(119)).has_value());
  std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
  longer.resize(300, 7);
  EXPECT_EQ(decodeHighScores(longer), newHighScoreTable());
  bytes[0] = 255;  // a length beyond the field takes its 10 characters
  // Fills the name field with '1' to '9' and then '0', as 10 % 10 is 0, so a lost or extra
  // character would show.
  for (std::size_t i = 1; i <= 10; ++i) bytes[i] = static_cast<std::uint8_t>('0' + i % 10);
  EXPECT_EQ(decodeHighScores(bytes)->names[0], "1234567890");
}

}  // namespace
}  // namespace bravik::state
