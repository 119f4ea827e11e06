// The guessing loop, from a game already started.
#include <gtest/gtest.h>

#include "flow/texts.h"
#include "flow_fixture.h"

namespace bravik::flow::testing {
namespace {

using Guessing = FlowTest;

// Bob has the turn, so his name carries 142, which is Ann's 14 with the blink bit (128) added.
// With no keys scripted, playGame stops at its first wait and leaves the finished board on the
// screen to be read.
TEST_F(Guessing, TheBoardPassPlacesEverything) {
  Game& g = gameInPlay({"Ann", "Bob"}, "Bob", 42);
  g.state.slot(1).total = 150;
  g.state.slot(1).thisRound = 7;
  g.state.slot(1).highScore = 9;
  g.state.pot = 3;
  pc.random.draws({10});
  runUntilKeysRunOut([&] { playGame(g); });
  EXPECT_EQ(pc.text(30, 1, 2), "42");
  EXPECT_EQ(pc.attribute(30, 1), 6);
  EXPECT_EQ(pc.text(35, 12, 9), " DRiNK: 3");
  EXPECT_EQ(pc.attribute(35, 12), 14);
  // The nine characters start at column 35, so column 43 is the pot's digit, which has its own
  // colour.
  EXPECT_EQ(pc.attribute(43, 12), 6);
  EXPECT_EQ(pc.text(11, 4, 3), "Ann");
  EXPECT_EQ(pc.attribute(11, 4), 14);
  EXPECT_EQ(pc.text(50, 4, 3), "Bob");
  EXPECT_EQ(pc.attribute(50, 4), 142);
  EXPECT_EQ(pc.text(24, 6, 1), "7");
  EXPECT_EQ(pc.text(24, 7, 1), "9");
  EXPECT_EQ(pc.text(23, 8, 3), "150");
  EXPECT_EQ(pc.attribute(23, 8), 1);
  EXPECT_EQ(pc.text(63, 8, 1), "0");
  // 150 of 225 sips: 66 %, 13 cells.
  EXPECT_EQ(pc.text(11, 11, 13), "▒▒▒▒▒▒▒▒▒▒▒▒▒");
  // Thirteen cells from column 11 end at column 23; column 24 must stay unfilled.
  EXPECT_EQ(pc.attribute(23, 11), 4);
  EXPECT_NE(pc.text(24, 11, 1), "▒");
  const int titleColumn = 40 - static_cast<int>(texts::titleLine.size() / 2);
  EXPECT_EQ(pc.text(titleColumn, 25, static_cast<int>(texts::titleLine.size())), texts::titleLine);
  EXPECT_EQ(g.state.nextNumber, 10) << "drawn before the board is shown";
}

// Lower is right when the next number is at most the shown one, Higher when it is at least that,
// so a tie wins either way. The pot starts at 1: a right guess makes it 2, a wrong one books that
// 1 to Ann and puts the pot back to 1.
TEST_F(Guessing, RightWrongAndTies) {
  struct Case {
    int shown, next;
    bool lower;
    const char* result;
  };
  const Case cases[] = {
      {50, 30, true, "Right ..... It was 30"},  {50, 70, true, "Wrong ..... It was 70"},
      {50, 70, false, "Right ..... It was 70"}, {50, 30, false, "Wrong ..... It was 30"},
      {50, 50, true, "Right ..... It was 50"},  {50, 50, false, "Right ..... It was 50"},
      {0, 98, false, "Right ..... It was 98"},  {98, 0, false, "Wrong ..... It was 0"},
  };
  for (const Case& c : cases) {
    // A new rig per case keeps the pot, totals and unread keys of one guess out of the next.
    Rig rig;
    Game& g = rig.gameInPlay({"Ann", "Bob"}, "Ann", c.shown);
    rig.pc.random.draws({static_cast<std::uint32_t>(c.next)});
    if (c.lower) {
      rig.pc.keyboard.down();
    } else {
      rig.pc.keyboard.up();
    }
    EXPECT_THROW(playGame(g), scripted::ScriptExhausted);  // waiting for the acknowledgement
    const std::string expected = c.result;
    EXPECT_EQ(rig.pc.text(30, 13, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(rig.pc.attribute(30, 13), 6);
    EXPECT_EQ(g.state.shownNumber, c.next);
    const bool right = expected[0] == 'R';
    EXPECT_EQ(g.state.pot, right ? 2 : 1) << expected;
    EXPECT_EQ(g.state.slot(1).total, right ? 0 : 1) << expected;
    EXPECT_EQ(g.state.turnName, "Ann");
  }
}

// The turn is held as a name, not a slot number, so both players called Sam are charged for the
// one wrong guess (10 is not at least 90) and Bo is not.
TEST_F(Guessing, AWrongGuessBooksThePotAndKeepsTheTurn) {
  Game& g = gameInPlay({"Sam", "Bo", "Sam"}, "Sam", 10);
  g.state.pot = 300;
  g.state.streak = 2;
  g.state.slot(1).highScore = 200;
  g.state.slot(3).total = 65500;
  pc.random.draws({90, 5});
  pc.keyboard.down().text(" ");
  runUntilKeysRunOut([&] { playGame(g); });
  for (int n : {1, 3}) {
    EXPECT_EQ(g.state.slot(n).thisRound, 300) << n;
    // Kept on purpose: compared whole, kept as the low 8 bits: 300 is stored as 44.
    EXPECT_EQ(g.state.slot(n).highScore, 44) << n;
  }
  EXPECT_EQ(g.state.slot(1).total, 300);
  // Totals are 16 bits wide and wrap: 65800 becomes 264.
  EXPECT_EQ(g.state.slot(3).total, (65500 + 300) % 65536);
  EXPECT_EQ(g.state.slot(2).total, 0);
  EXPECT_EQ(g.state.pot, 1);
  EXPECT_EQ(g.state.streak, 0);
  EXPECT_EQ(g.state.turnName, "Sam");
  EXPECT_EQ(g.state.nextNumber, 5) << "the next number is drawn";
}

// Reaching three right guesses in a row brings up the question, and declining leaves the streak
// standing, so the fourth right guess brings it up again. Only accepting clears the streak. The
// pot grows from 1 to 3 over the two guesses and is not reset by the change of turn.
TEST_F(Guessing, DeclinedHandOnIsAskedAgainAcceptedMovesTheTurn) {
  Game& g = gameInPlay({"Ann", "Bob"}, "Ann", 50);
  g.state.streak = 2;
  pc.random.draws({40, 30, 20});
  pc.keyboard.down().text(" ").text("n");  // third right guess: declined
  pc.keyboard.down().text(" ").text("y");  // fourth: asked again, accepted
  runUntilKeysRunOut([&] { playGame(g); });
  EXPECT_EQ(g.state.turnName, "Bob");
  EXPECT_EQ(g.state.streak, 0);
  EXPECT_EQ(g.state.pot, 3) << "the pot goes with the turn";
  EXPECT_EQ(g.state.shownNumber, 30);
}

TEST_F(Guessing, ThePassOnQuestionCoversTheResult) {
  Game& g = gameInPlay({"Ann", "Bob"}, "Ann", 50);
  g.state.streak = 2;
  pc.random.draws({40});
  pc.keyboard.down().text(" ");
  runUntilKeysRunOut([&] { playGame(g); });
  // The result text occupies columns 30 to 50 of row 13; the question spans 27 to 53 and so
  // overwrites all of it.
  EXPECT_EQ(pc.text(27, 13, 27), "Would you pass it on? [Y/N]");
  EXPECT_EQ(g.state.streak, 3);
}

// An arrow key arrives as two codes, 0 and then 80 or 72, and each wait for a key takes just one
// of them. The pot grows as soon as a guess is judged but the streak only after the
// acknowledgement, hence a pot of 3 beside a streak of 1.
TEST_F(Guessing, AnArrowThatAcknowledgesIsAlsoTheNextGuess) {
  Game& g = gameInPlay({"Ann", "Bob"}, "Ann", 50);
  pc.random.draws({40, 30});
  pc.keyboard.down().down();  // the second down: its 0 acknowledges, its 80 guesses Lower
  runUntilKeysRunOut([&] { playGame(g); });
  EXPECT_EQ(g.state.shownNumber, 30);
  EXPECT_EQ(g.state.pot, 3);
  EXPECT_EQ(g.state.streak, 1) << "the second result waits for its acknowledgement";
}

// Anything read here other than a yes must leave the turn with Ann. The streak stays at 3 after
// the refusal, and the new right guess has yet to be counted in it.
TEST_F(Guessing, AnArrowAnsweringThePassOnQuestionDeclinesAndGuesses) {
  Game& g = gameInPlay({"Ann", "Bob", "Cy"}, "Ann", 50);
  g.state.streak = 2;
  pc.random.draws({40, 60});
  pc.keyboard.down().text(" ").up();  // the 0 declines; 72 guesses Higher: 40 <= 60
  runUntilKeysRunOut([&] { playGame(g); });
  EXPECT_EQ(g.state.turnName, "Ann");
  EXPECT_EQ(g.state.streak, 3) << "the second result waits for its acknowledgement";
  EXPECT_EQ(g.state.pot, 3);
  EXPECT_EQ(g.state.shownNumber, 60);
}

// At the Esc question x and q are passed over until n returns to the guessing. Only one number is
// scripted, so 77 must survive the refusal without another draw. The last Esc leaves the question
// on the screen for the checks.
TEST_F(Guessing, EscNoKeepsTheNumbersEscYesEndsTheLoop) {
  Game& g = gameInPlay({"Ann", "Bob"}, "Ann", 50);
  pc.random.draws({77});
  pc.keyboard.escape().text("xq").text("n");
  pc.keyboard.text("m");  // not a command: read and ignored
  pc.keyboard.escape();
  runUntilKeysRunOut([&] { playGame(g); });
  EXPECT_EQ(pc.text(31, 13, 19), "Are you sure? [Y/N]");
  EXPECT_EQ(pc.attribute(31, 13), 14);
  EXPECT_EQ(g.state.nextNumber, 77);
  EXPECT_EQ(g.state.shownNumber, 50);
  EXPECT_EQ(pc.random.pending(), 0u);

  Rig rig;
  Game& g2 = rig.gameInPlay({"Ann", "Bob"}, "Ann", 50);
  rig.pc.random.draws({77});
  rig.pc.keyboard.escape().text("y");
  // Only a confirmed Esc makes playGame return instead of running out of keys, so this call needs
  // no exception check.
  playGame(g2);  // returns
  EXPECT_EQ(g2.state.command, "Esc");
}

// The codes 80, 72 and 27 normally mean Lower, Higher and Esc. When one of them is also the menu
// key, the menu has to win, so the status screen opens and no guess is made.
TEST_F(Guessing, AMenuKeyOfACommandCodeTakesItOver) {
  for (const std::uint8_t menuKey : {std::uint8_t{80}, std::uint8_t{72}, std::uint8_t{27}}) {
    Rig rig;
    Game& g = rig.gameInPlay({"Ann", "Bob"}, "Ann", 50);
    g.settings.menuKey = menuKey;
    rig.pc.random.draws({10});
    rig.pc.keyboard.key(menuKey);
    EXPECT_THROW(playGame(g), scripted::ScriptExhausted);  // the status screen waits
    EXPECT_EQ(g.state.command, "Menu") << int(menuKey);
    EXPECT_EQ(rig.pc.text(24, 5, 3), "Ann") << int(menuKey);
    EXPECT_EQ(rig.pc.attribute(24, 5), 10) << int(menuKey);
  }
}

// Closing the status screen redraws the board with the shown number, the pending number and the
// pot unchanged; the single scripted draw covers the whole visit.
TEST_F(Guessing, TheStatusScreenReturnsToTheSameNumbers) {
  Game& g = gameInPlay({"Ann", "Bob"}, "Ann", 50);
  pc.random.draws({33});
  pc.keyboard.key(171).text(" ");
  runUntilKeysRunOut([&] { playGame(g); });
  EXPECT_EQ(pc.text(30, 1, 2), "50");
  EXPECT_EQ(g.state.nextNumber, 33);
  EXPECT_EQ(pc.text(35, 12, 9), " DRiNK: 1");

  Rig arrow;  // left with an arrow: its 0 closes the screen, its 80 guesses Lower
  Game& g2 = arrow.gameInPlay({"Ann", "Bob"}, "Ann", 50);
  arrow.pc.random.draws({33});
  arrow.pc.keyboard.key(171).down();
  EXPECT_THROW(playGame(g2), scripted::ScriptExhausted);  // waiting for the acknowledgement
  EXPECT_EQ(arrow.pc.text(30, 13, 21), "Right ..... It was 33");
  EXPECT_EQ(g2.state.pot, 2);
}

}  // namespace
}  // namespace bravik::flow::testing
