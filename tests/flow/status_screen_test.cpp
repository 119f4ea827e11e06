// The status screen of the menu key.
#include <gtest/gtest.h>

#include <cstring>

#include "flow_fixture.h"

namespace bravik::flow::testing {
namespace {

using StatusScreen = FlowTest;

// Puts a game in play with chosen totals, limits and clock times, opens the status screen and
// reads its lines back by position. The screen finds its player by name and waits for a key while
// the time runs on. Without a key the wait ends in ScriptExhausted, which the table cases expect;
// with one, showStatusScreen returns and the keys left over can be counted. Totals and settings
// must be in place before the call.
std::string at(Rig& rig, int column, int row, std::size_t length) {
  return rig.pc.text(column, row, static_cast<int>(length));
}

TEST(StatusVerdicts, TableEdges) {
  struct Case {
    int total;
    const char* beers;
    const char* first;
    const char* second;
  };
  // Totals stand on both sides of each step: 29 and 30, 40 and 41, 75 and 76, 105 and 106. Beers
  // are the total divided by 15 and rounded down, so 29 gives 1 and 1225 gives 81.
  const Case cases[] = {
      {0, "0", "You can still drive .. but not for long", "Hell No ... "},
      {14, "0", "You can still drive .. but not for long", "Hell No ... "},
      {29, "1", "You can still drive .. but not for long", "Hell No ... "},
      {30, "2", "You can ... But you better not!", "No .... Unless you're under 18!"},
      {40, "2", "You can ... But you better not!", "No .... Unless you're under 18!"},
      {41, "2", "It's getting more tricky now ...", "Nope not yet..."},
      {75, "5", "It's getting more tricky now ...", "Nope not yet..."},
      {76, "5", "NO!", "Maybe ... can you take any more?"},
      {105, "7", "NO!", "Maybe ... can you take any more?"},
      {106, "7", "NO!", "I think so .... But keep on drinking!"},
      {1225, "81", "NO!", "I think so .... But keep on drinking!"},
      // Above the bound of 15 x 15 + 1000 nothing is chosen: the text of before stays.
      {1226, "81", "earlier text", "earlier text"},
  };
  for (const Case& c : cases) {
    Rig rig;
    Game& g = rig.gameInPlay({"Ann", "Bob"}, "Ann", 0);
    // Filled in beforehand so that a total for which no verdict is chosen can be told from one
    // that sets the text.
    g.verdictText = "earlier text";
    g.state.slot(1).total = static_cast<std::uint16_t>(c.total);
    g.state.slot(1).highScore = 12;
    EXPECT_THROW(showStatusScreen(g), scripted::ScriptExhausted);
    EXPECT_EQ(at(rig, 31, 7, std::strlen(c.beers)), c.beers) << c.total;
    EXPECT_EQ(at(rig, 31, 8, std::strlen(c.first)), c.first) << c.total;
    EXPECT_EQ(at(rig, 31, 9, std::strlen(c.second)), c.second) << c.total;
    EXPECT_EQ(at(rig, 31, 11, 2), "12");
    EXPECT_EQ(rig.pc.attribute(31, 8), 5);
    EXPECT_EQ(g.verdictText, c.second) << "both lines share one text";
  }
}

TEST(StatusVerdicts, TheBoundIsFormedIn16Bits) {
  // Kept on purpose: 255 x 255 + 1000 = 66025 wraps to 489.
  for (const int total : {489, 490}) {
    Rig rig;
    Game& g = rig.gameInPlay({"Ann", "Bob"}, "Ann", 0);
    g.settings.beerLimit = 255;
    g.settings.sipsPerBeer = 255;
    g.verdictText = "earlier text";
    g.state.slot(1).total = static_cast<std::uint16_t>(total);
    EXPECT_THROW(showStatusScreen(g), scripted::ScriptExhausted);
    EXPECT_EQ(g.verdictText, total == 489 ? "I think so .... But keep on drinking!" : "earlier text");
  }
}

TEST(StatusTime, AverageAndTimeLine) {
  struct Case {
    int total;
    int minutesLater;
    const char* average;
    const char* time;
  };
  // The average appears once a minute has passed: 130 after 65 minutes gives 2, but 100 after 59
  // minutes is expected as 0. The blanks behind the 0 check that the rest of the field is empty.
  const Case cases[] = {
      {0, 0, "You haven't played a minute yet", "0 hours - 0 Min."},
      {100, 0, "You haven't played a minute yet", "0 hours - 0 Min."},
      {100, 59, "0                                    ", "0 hours - 59 Min."},
      {0, 60, "0                                    ", "1 hours - 0 Min."},
      {130, 65, "2", "1 hours - 5 Min."},
  };
  for (const Case& c : cases) {
    Rig rig;
    // Set before the game is created, so that 21:30 is the starting time from which the screen
    // counts.
    rig.pc.clock.set({21, 30, 0, 0});
    Game& g = rig.gameInPlay({"Ann", "Bob"}, "Bob", 0);
    g.state.slot(2).total = static_cast<std::uint16_t>(c.total);
    // Minutes since midnight: 1290 + 65 = 1355, which is 22:35. A new case must stay below 150
    // minutes, or the hour would pass 23.
    const int later = 21 * 60 + 30 + c.minutesLater;
    rig.pc.clock.set({static_cast<std::uint8_t>(later / 60), static_cast<std::uint8_t>(later % 60), 0, 0});
    rig.pc.clock.setIdleLimit(100);  // the screen waits for a key: stop after one redraw
    EXPECT_THROW(showStatusScreen(g), scripted::ScriptExhausted);
    EXPECT_EQ(at(rig, 31, 10, std::strlen(c.average)), c.average) << c.total << " " << c.minutesLater;
    EXPECT_EQ(at(rig, 35, 13, std::strlen(c.time)), c.time) << c.total << " " << c.minutesLater;
  }
}

TEST_F(StatusScreen, TheTimeRunsOnWhileItWaitsAndAKeyClosesIt) {
  pc.clock.set({10, 0, 0, 0});
  Game& g = gameInPlay({"Ann", "Bob"}, "Ann", 0);
  // The extra second carries the clock safely past the third full minute before q arrives; z is
  // there to show that only one key is taken.
  pc.keyboard.pause(3 * 60'000 + 1000).text("q").text("z");
  showStatusScreen(g);
  EXPECT_EQ(at(*this, 35, 13, 16), "0 hours - 3 Min.");
  EXPECT_EQ(pc.keyboard.pending(), 1u) << "one key closes the screen";
}

TEST_F(StatusScreen, NamesakesAreShownOneAfterTheOther) {
  // Slots 1 and 3 both match the current name, so the screen draws a block for each.
  Game& g = gameInPlay({"Sam", "Bo", "Sam"}, "Sam", 0);
  g.state.slot(1).total = 30;
  g.state.slot(1).highScore = 30;
  g.state.slot(3).total = 0;
  g.state.slot(3).highScore = 7;
  // One key serves both blocks: it ends the first wait, is still there for the second, and is read
  // only once, which leaves nothing pending.
  pc.keyboard.pause(1000).text(" ");
  showStatusScreen(g);
  // The second block ended at once on the waiting key and stays on the screen.
  EXPECT_EQ(at(*this, 31, 7, 1), "0");
  EXPECT_EQ(at(*this, 31, 11, 2), "70") << "7 over the first block's 30";
  EXPECT_EQ(at(*this, 31, 8, 39), "You can still drive .. but not for long");
  // The second block is drawn over the first without clearing it. The 12 characters of the new
  // verdict cover the start of the old one, and its tail from "ss you're" on remains.
  EXPECT_EQ(at(*this, 31, 9, 31), "Hell No ... ss you're under 18!");
  EXPECT_EQ(pc.keyboard.pending(), 0u);
}

TEST_F(StatusScreen, ZeroSipsPerBeerShowsNoBeers) {
  Game& g = gameInPlay({"Ann", "Bob"}, "Ann", 0);
  // Dividing 500 by this would be a division by zero; the screen must show 0 beers instead.
  g.settings.sipsPerBeer = 0;
  g.state.slot(1).total = 500;
  pc.keyboard.text(" ");
  showStatusScreen(g);
  EXPECT_EQ(at(*this, 31, 7, 2), "0 ");
}

}  // namespace
}  // namespace bravik::flow::testing
