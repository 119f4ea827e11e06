// The avatar gallery and the names.
#include <gtest/gtest.h>

#include <cstring>

#include "flow_fixture.h"

namespace bravik::flow::testing {
namespace {

using Registration = FlowTest;

// The first Enter takes a picture and the second gives an empty name. No game was played, so the
// high-score list must not be written either.
TEST_F(Registration, EmptyFirstNameEndsTheProgram) {
  pc.keyboard.enter().enter();
  const auto result = runWholeProgram();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(pc.text(8, 10, 22), ".. add more players ..");
  EXPECT_EQ(pc.text(1, 1, 3), "#P1");
  EXPECT_FALSE(pc.video.cursorVisible());
  EXPECT_EQ(game->state.lastKey, 0) << "the 1000 ms wait clears the Enter of the gallery";
  EXPECT_GE(pc.clock.elapsed(), 999u) << "the earlier waits end at once on the scripted keys";
  // The whole life of the song is compared in order: even on this early exit the music is ended,
  // stopped and released, with no second song loaded.
  EXPECT_EQ(music, (std::vector<std::string>{"load dizzy2.amd", "start dizzy2.amd", "end", "stop", "release"}));
  EXPECT_FALSE(pc.logged("replace HighScore.Lst"));
}

// An answer of 0 means that no ANSI driver is present, so the program loads ANSI.COM itself.
// Leaving after one name must not run it again with /U.
TEST_F(Registration, EmptySecondNameEndsTheProgramAndLeavesAnsiComLoaded) {
  pc.programs.ansiAnswer = 0;
  typeNames({"ann", ""});
  const auto result = runWholeProgram();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(pc.text(9, 10, 19), "U can't play single");
  EXPECT_EQ(pc.text(22, 9, 1), "2");
  EXPECT_TRUE(pc.logged("execute ANSI.COM"));
  EXPECT_FALSE(pc.logged("execute ANSI.COM /U"));
  EXPECT_EQ(music.back(), "release");
}

// Each case lets the script run dry while the gallery waits for a key, so ScriptExhausted is the
// expected end and the screen still shows the last picture reached.
TEST(Gallery, StepsAndWraps) {
  struct Case {
    const char* what;
    std::function<void(scripted::ScriptedKeyboard&)> keys;
    const char* picture;
    const char* counter;
  };
  // H and P share their codes, 72 and 80, with the second byte of Up and Down, so "HPP" goes 1,
  // 10, 1, 2. Lower-case h and p have other codes and are ignored, which leaves two Downs from 1
  // to 3.
  const Case cases[] = {
      {"up from 1 wraps to 10", [](auto& k) { k.up(); }, "#DRUG", "[10/10]"},
      {"down from 10 wraps to 1", [](auto& k) { k.up().down(); }, "#P1", "[1/10]"},
      {"H and P act as the arrows", [](auto& k) { k.text("HPP"); }, "#P2", "[2/10]"},
      {"other keys are ignored", [](auto& k) { k.down().text("xh p\x1b").down(); }, "#P3", "[3/10]"},
      {"down through the gallery",
       [](auto& k) {
         for (int i = 0; i < 7; ++i) k.down();
       },
       "#ORGAN", "[8/10]"},
      {"every player starts at 1", [](auto& k) { k.down().down().enter().text("a").enter(); }, "#P1", "[1/10]"},
  };
  for (const Case& c : cases) {
    Rig rig;
    c.keys(rig.pc.keyboard);  // waiting from the start: the logo wait ends at once
    EXPECT_THROW(rig.runWholeProgram(), scripted::ScriptExhausted) << c.what;
    EXPECT_EQ(rig.pc.text(1, 1, static_cast<int>(std::strlen(c.picture))), c.picture) << c.what;
    EXPECT_EQ(rig.pc.text(60, 22, static_cast<int>(std::strlen(c.counter))), c.counter) << c.what;
  }
}

// After two names the gallery is waiting for player 3, starting again at picture 1.
TEST_F(Registration, APassShowsNumberCounterAndHelp) {
  typeNames({"ann", "bob"});
  EXPECT_THROW(runWholeProgram(), scripted::ScriptExhausted);
  EXPECT_EQ(pc.text(22, 9, 1), "3");
  EXPECT_EQ(pc.attribute(22, 9), 14);
  EXPECT_EQ(pc.text(60, 22, 6), "[1/10]");
  EXPECT_EQ(pc.text(14, 24, 52), "Press arrowkeys to chose player, Enter to get player");
  EXPECT_EQ(pc.attribute(14, 24), 6);
  EXPECT_EQ(pc.text(16, 25, 48), "Leave name bar clear, if no more players wanted!");
  EXPECT_EQ(pc.attribute(16, 25), 14);
  // The video state counts the cursor from 0 while text() counts from 1, hence the added 1.
  EXPECT_EQ(pc.video.cursorColumn + 1, 8);
  EXPECT_EQ(pc.video.cursorRow + 1, 10);
  EXPECT_FALSE(pc.video.cursorVisible()) << "hidden again after the second name";

  Rig moved;  // the hint is written once: the next picture covers it for good
  moved.typeNames({"ann", "bob"});
  moved.pc.keyboard.down();
  EXPECT_THROW(moved.runWholeProgram(), scripted::ScriptExhausted);
  EXPECT_EQ(moved.pc.text(1, 1, 3), "#P2");
  EXPECT_EQ(moved.row(25).find("Leave"), std::string::npos);
  EXPECT_EQ(moved.pc.text(22, 9, 1), "3");
}

// The third, empty name ends registration with two players; three blanks are a name, not an empty
// one. The capital in "Abcdefgh" appears once the game is under way: a run that stops in the
// gallery still holds the name as typed.
TEST_F(Registration, NamesKeepEightCharactersAndBlanksCount) {
  typeNames({"abcdefghij", "   ", ""});
  pc.random.draws({0, 0, 0});
  EXPECT_THROW(runWholeProgram(), scripted::ScriptExhausted);  // the game waits for a guess
  EXPECT_EQ(game->state.playerCount, 2);
  EXPECT_EQ(game->state.slot(1).name, "Abcdefgh");
  EXPECT_EQ(game->state.slot(2).name, "   ");
}

// The song starts after the logo wait, so its start time tells when that wait ended: just after
// the key at 500 ms, not at 2000. The key is only looked at, so the gallery still receives the Up
// and wraps from 1 to 10.
TEST_F(Registration, AnArrowDuringTheLogoWaitEndsItAndMovesTheGallery) {
  writeSettings(state::defaultSettings());  // no notice wait before the logo
  std::uint64_t songStarted = 0;
  onMusic = [&](const std::string& e) {
    if (e == "start dizzy2.amd") songStarted = pc.clock.elapsed();
  };
  pc.keyboard.pause(500).up();
  EXPECT_THROW(runWholeProgram(), scripted::ScriptExhausted);
  EXPECT_GE(songStarted, 500u);
  EXPECT_LT(songStarted, 600u) << "the 2000 ms logo wait ended at the key";
  EXPECT_EQ(pc.text(1, 1, 5), "#DRUG");
  EXPECT_EQ(pc.text(60, 22, 7), "[10/10]");
}

// The logo wait leaves the Enter in the keyboard, and the gallery takes it as the choice of
// picture 1. The letters therefore go to the name, and the counter moves on to player 2.
TEST_F(Registration, EnterDuringTheLogoStartsTheFirstName) {
  pc.keyboard.enter().text("zoe").enter();
  EXPECT_THROW(runWholeProgram(), scripted::ScriptExhausted);
  EXPECT_EQ(game->state.slot(1).name, "zoe");
  EXPECT_EQ(pc.text(22, 9, 1), "2");
}

}  // namespace
}  // namespace bravik::flow::testing
