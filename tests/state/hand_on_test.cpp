// Handing the turn on, and the turn holder's name on the board, on the scripted machine.
#include <gtest/gtest.h>

#include "scripted/machine.h"
#include "state/scoreboard.h"
#include "state/turns.h"

namespace bravik::state {
namespace {

// A game on a machine of its own. Names fill the slots from 1 in the order given, and playerCount
// follows from how many there are. pc must be declared before console, which is built from its
// devices.
struct Board {
  scripted::ScriptedMachine pc;
  platform::Console console{pc.video, pc.keyboard, pc.clock};
  GameState game;
  explicit Board(std::initializer_list<const char*> names) {
    int n = 0;
    for (const char* name : names) game.slot(++n).name = name;
    game.playerCount = static_cast<std::uint8_t>(n);
  }
};

TEST(HandOnTurn, EachPromptAcceptsOnlyTheOfferedDigits) {
  // Each row's ignored keys include the holder's own digit; others are digits beyond the player
  // count, letters or Escape.
  struct Case {
    int players, holder;
    const char* prompt;
    const char* ignored;  // keys that change nothing
    char chosen;
  };
  const Case cases[] = {
      {3, 3, "Wich Player? 1 or 2 ", "34\x1b", '2'}, {3, 2, "Wich Player? 1 or 3 ", "2y", '1'},
      {3, 1, "Wich Player? 2 or 3 ", "14", '3'},     {4, 4, "Wich Player? 1,2 or 3 ", "45", '3'},
      {4, 3, "Wich Player? 1,2 or 4 ", "3", '4'},    {4, 2, "Wich Player? 1,3 or 4 ", "20", '3'},
      {4, 1, "Wich Player? 2,3 or 4 ", "1", '2'},
  };
  const char* names[] = {"Ann", "Bob", "Cy", "Di"};
  for (const Case& c : cases) {
    // Both branches are temporaries built directly in b, so the console stays with the machine it
    // was constructed from.
    Board b = c.players == 3 ? Board({"Ann", "Bob", "Cy"}) : Board({"Ann", "Bob", "Cy", "Di"});
    b.game.turnName = names[c.holder - 1];
    b.pc.keyboard.text(c.ignored);
    // Running out of script proves that the prompt was still waiting after the ignored keys.
    EXPECT_THROW(handOnTurn(b.game, b.console, b.pc.questions), scripted::ScriptExhausted) << c.prompt;
    const int length = static_cast<int>(std::string(c.prompt).size());
    // The prompt is centred on row 17: 20 characters start at column 30, 22 characters at column
    // 29.
    EXPECT_EQ(b.pc.text(40 - length / 2, 17, length), c.prompt);
    EXPECT_EQ(b.pc.attribute(40 - length / 2, 17), 14);
    EXPECT_EQ(b.game.turnName, names[c.holder - 1]) << "ignored keys change nothing";

    // A second board replays the same ignored keys and then the valid digit, so the choice must
    // work after wrong keys as well.
    Board again = c.players == 3 ? Board({"Ann", "Bob", "Cy"}) : Board({"Ann", "Bob", "Cy", "Di"});
    again.game.turnName = names[c.holder - 1];
    again.pc.keyboard.text(c.ignored).key(static_cast<std::uint8_t>(c.chosen));
    handOnTurn(again.game, again.console, again.pc.questions);
    // Digits count from 1 and the array from 0: '3' gives index 2, "Cy".
    EXPECT_EQ(again.game.turnName, names[c.chosen - '1']) << c.prompt;
    EXPECT_EQ(again.console.textColour(), 6);
  }
}

TEST(HandOnTurn, TwoPlayersSwapWithoutAPromptAndNamesakesStay) {
  Board two({"Ann", "Bob"});
  two.game.turnName = "Bob";
  handOnTurn(two.game, two.console, two.pc.questions);
  EXPECT_EQ(two.game.turnName, "Ann");
  EXPECT_EQ(two.pc.text(1, 17, 80), std::string(80, ' '));

  // The turn is kept as a name, not a slot. Offering 1 and 2 shows that the holder is taken to be
  // slot 3, the last match, so choosing 1 hands the turn to the same name.
  Board namesakes({"Sam", "Bo", "Sam"});
  namesakes.game.turnName = "Sam";
  namesakes.pc.keyboard.text("1");  // the lower namesake: the turn stays with the name
  handOnTurn(namesakes.game, namesakes.console, namesakes.pc.questions);
  EXPECT_EQ(namesakes.game.turnName, "Sam");
  EXPECT_EQ(namesakes.pc.text(30, 17, 20), "Wich Player? 1 or 2 ");
}

TEST(HandOnTurn, AnExtendedKeysScanCodeCanChoose) {
  Board b({"Ann", "Bob", "Cy"});
  b.game.turnName = "Cy";
  // An extended key comes as two codes that are each judged as a key of their own.
  b.pc.keyboard.keys({0, 50});  // 0 is ignored, 50 is the code of the digit 2
  handOnTurn(b.game, b.console, b.pc.questions);
  EXPECT_EQ(b.game.turnName, "Bob");
}

TEST(ChooseFirstPlayer, DrawsBelowTenTimesThePlayers) {
  Board b({"Ann", "Bob", "Cy", "Di"});
  // Each player has a band of ten numbers out of 10 * 4 = 40, and 25 falls in the third, so slot 3
  // begins. advanceTurn then steps down to slot 2, not up to "Di".
  b.pc.random.draws({25});
  chooseFirstPlayer(b.game, b.pc.random);
  EXPECT_EQ(b.game.turnName, "Cy");
  EXPECT_TRUE(b.pc.logged("random 40 -> 25"));
  advanceTurn(b.game);
  EXPECT_EQ(b.game.turnName, "Bob");
}

TEST(DrawTurnName, BlinksTheFirstMatchAndRepairsAStranger) {
  Board b({"Sam", "Bo", "Sam"});
  b.game.turnName = "Sam";
  drawTurnName(b.game, b.console);
  // 142 is 128 + 14: the blink bit of a text attribute on top of colour 14. Only the first "Sam"
  // gets it; slot 3 on row 15 stays as it was.
  EXPECT_EQ(b.pc.attribute(11, 4), 142);
  EXPECT_EQ(b.pc.attribute(11, 15), 0x07);
  EXPECT_EQ(b.console.textColour(), 14);

  Board s({"Ann", "Bob"});
  // A turn name that matches no player is replaced by slot 1's name in the game state itself, not
  // just on screen.
  s.game.turnName = "Zed";
  drawTurnName(s.game, s.console);
  EXPECT_EQ(s.game.turnName, "Ann");
  EXPECT_EQ(s.pc.text(11, 4, 3), "Ann");
  EXPECT_EQ(s.pc.attribute(11, 4), 142);
}

TEST(DrawPanels, OnlyNamedSlotsAndTheTotalsColumn) {
  Board b({"Ann", "Bob"});
  b.game.slot(1).total = 99;
  b.game.slot(2).total = 100;
  // Set by hand because drawPanels draws the stored length: 20 cells fill columns 50 to 69. It
  // does not work the length out from the total.
  b.game.slot(2).meterLength = 20;
  drawPanels(b.game, b.console);
  EXPECT_EQ(b.pc.text(24, 8, 2), "99");
  EXPECT_EQ(b.pc.text(62, 8, 3), "100");
  for (int c = 50; c <= 69; ++c) EXPECT_EQ(b.pc.bytes(c, 11, 1), "\xB1") << c;
  EXPECT_EQ(b.pc.bytes(70, 11, 1), " ");
  EXPECT_EQ(b.pc.text(24, 17, 1), " ") << "slot 3 has no name";
  EXPECT_EQ(b.console.textColour(), 1);
}

}  // namespace
}  // namespace bravik::state
