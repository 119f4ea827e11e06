// Whole games on the scripted machine, from the driver check to the credits.
#include <gtest/gtest.h>

#include <algorithm>

#include "flow/texts.h"
#include "flow_fixture.h"

namespace bravik::flow::testing {
namespace {

using scripted::ScriptedMachine;

// HighScore.Lst as the original wrote it: ten fields of a length byte and ten characters, then
// ten score bytes. Built by hand here, not with the encoder under test.
std::vector<std::uint8_t> highScoreFile(std::vector<std::pair<std::string, int>> entries) {
  std::vector<std::uint8_t> bytes(120, 0);
  for (std::size_t i = 0; i < 10; ++i) {
    const auto& [name, score] = i < entries.size() ? entries[i] : std::pair<std::string, int>{"None", 0};
    bytes[i * 11] = static_cast<std::uint8_t>(name.size());
    for (std::size_t c = 0; c < name.size(); ++c) bytes[i * 11 + 1 + c] = static_cast<std::uint8_t>(name[c]);
    bytes[110 + i] = static_cast<std::uint8_t>(score);
  }
  return bytes;
}

class FullGame : public FlowTest {
 protected:
  // Keeps the high-score screen as it was when the closing song was loaded.
  // Also notes when the music is first stopped (the end of the 3000 ms over the list).
  void snapshotHighScores() {
    onMusic = [this](const std::string& e) {
      if (e == "load tuvlo.amd") highScreen = pc.video.text;
      if (e == "stop" && firstStopAt == 0) firstStopAt = pc.clock.elapsed();
    };
  }
  std::string highRow(int r, int column, int length) {
    std::string out;
    for (int i = 0; i < length; ++i)
      out += static_cast<char>(highScreen[static_cast<std::size_t>(platform::cellOffset(column + i, r))]);
    return out;
  }
  void endWithEsc() { pc.keyboard.escape().text("n").escape().text("Y"); }
  void keyForCredits() { pc.keyboard.pause(10'000).text("x"); }

  std::array<std::uint8_t, platform::textBytes> highScreen{};
  std::uint64_t firstStopAt = 0;
};

TEST_F(FullGame, TwoPlayersFromLogoToCredits) {
  snapshotHighScores();
  typeNames({"ann", "bob", ""});
  pc.random.draws({50, 5});  // shown number 50; pick slot 1, so slot 2 starts
  pc.random.draws({60});
  pc.keyboard.down().text(" ");  // Bob: Lower, 50 >= 60 is wrong: drinks 1
  pc.random.draws({30});
  pc.keyboard.down().text(" ");  // right, pot 2
  pc.random.draws({30});
  pc.keyboard.up().text(" ");  // a tie is right, pot 3
  pc.random.draws({10});
  pc.keyboard.down().text(" ").text("y");  // right, pot 4, third in a row: pass it on
  pc.random.draws({90});
  pc.keyboard.down().text(" ");  // Ann: 10 >= 90 is wrong: drinks 4
  pc.random.draws({20});
  pc.keyboard.key(171).text(" ");  // the status screen and back
  endWithEsc();
  keyForCredits();

  const auto result = runWholeProgram();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.report, "");

  const state::GameState& s = game->state;
  EXPECT_EQ(s.playerCount, 2);
  EXPECT_EQ(s.slot(1).name, "Ann");
  EXPECT_EQ(s.slot(2).name, "Bob");
  EXPECT_EQ(s.turnName, "Ann");
  EXPECT_EQ(s.slot(1).total, 4);
  EXPECT_EQ(s.slot(2).total, 1);
  EXPECT_EQ(s.slot(2).thisRound, 1);
  EXPECT_EQ(s.pot, 1);
  EXPECT_EQ(s.shownNumber, 90);
  EXPECT_EQ(pc.random.pending(), 0u);
  // Seeded once at start-up for the first number and the first player, then again before
  // every new number; the status screen and "N" at Esc draw nothing.
  std::vector<std::string> draws;
  for (const std::string& e : pc.events)
    if (e.rfind("random", 0) == 0) draws.push_back(e);
  const std::vector<std::string> expectedDraws{
      "randomize",       "random 99 -> 50", "random 20 -> 5",  "randomize",       "random 99 -> 60",
      "randomize",       "random 99 -> 30", "randomize",       "random 99 -> 30", "randomize",
      "random 99 -> 10", "randomize",       "random 99 -> 90", "randomize",       "random 99 -> 20"};
  EXPECT_EQ(draws, expectedDraws);
  const auto at = [&](const std::string& e) {
    return std::find(pc.events.begin(), pc.events.end(), e) - pc.events.begin();
  };
  EXPECT_LT(at("read+write bravik.cfg: error 2"), at("randomize")) << "seeded after the settings";
  EXPECT_LT(at("randomize"), at("read Ansi.dat")) << "and before the logo";
  EXPECT_LT(at("read Ansi.dat"), static_cast<std::ptrdiff_t>(pc.events.size()));

  EXPECT_EQ(pc.files.get("HighScore.Lst"), highScoreFile({{"Ann", 4}, {"Bob", 1}}));
  EXPECT_EQ(highRow(12, 28, 4), "Ann ");
  EXPECT_EQ(highRow(12, 40, 2), "4 ");
  EXPECT_EQ(highRow(13, 28, 3), "Bob");
  EXPECT_EQ(highRow(21, 28, 4), "None");
  EXPECT_EQ(highRow(21, 40, 1), "0");
  EXPECT_EQ(highRow(1, 1, 5), "#HIGH");
  // Every earlier wait ended at once on the scripted keys; the list's wait ran in full.
  EXPECT_GE(firstStopAt, 2999u);
  EXPECT_LT(firstStopAt, 3100u);

  EXPECT_EQ(music, (std::vector<std::string>{"load dizzy2.amd", "start dizzy2.amd", "stop", "release",
                                             "load tuvlo.amd", "start tuvlo.amd", "stop", "release"}));
  EXPECT_FALSE(pc.logged("execute ANSI.COM"));
  EXPECT_FALSE(pc.logged("execute ANSI.COM /U"));
  EXPECT_EQ(pc.video.mode, platform::modeText);
  EXPECT_TRUE(pc.video.cursorVisible());
  EXPECT_EQ(pc.keyboard.pending(), 1u) << "the key that ends the credits stays unread";
}

TEST_F(FullGame, ThreePlayersWithAHandOn) {
  typeNames({"cy", "Di", "eve", ""});
  pc.random.draws({20, 25});  // r = 25 picks slot 3; the rotation gives slot 2 the first turn
  pc.random.draws({10});
  pc.keyboard.down().text(" ");
  pc.random.draws({10});
  pc.keyboard.up().text(" ");
  pc.random.draws({5});
  pc.keyboard.down().text(" ").text("Y").text("2").text("3");  // own number 2 is ignored
  pc.random.draws({98});
  pc.keyboard.down().text(" ");  // Eve: 5 >= 98 is wrong, drinks the pot of 4
  pc.random.draws({1});
  endWithEsc();
  keyForCredits();

  const auto result = runWholeProgram();
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.exited);
  const state::GameState& s = game->state;
  EXPECT_EQ(s.playerCount, 3);
  EXPECT_EQ(s.slot(1).name, "Cy");
  EXPECT_EQ(s.slot(3).name, "Eve");
  EXPECT_EQ(s.slot(4).name, "");
  EXPECT_EQ(s.turnName, "Eve");
  EXPECT_EQ(s.slot(3).highScore, 4);
  EXPECT_EQ(s.slot(2).total, 0);
  EXPECT_EQ(pc.files.get("HighScore.Lst"), highScoreFile({{"Eve", 4}}));
  // Three players: the opening song plays on until the end.
  EXPECT_EQ(music, (std::vector<std::string>{"load dizzy2.amd", "start dizzy2.amd", "stop", "release",
                                             "load tuvlo.amd", "start tuvlo.amd", "stop", "release"}));
}

TEST_F(FullGame, FourPlayersWithSettingsFileAndAnEarlierList) {
  state::Settings settings = state::defaultSettings();
  settings.songFile = "party.amd";
  settings.creditName = "Zed";
  settings.menuKey = 'm';
  writeSettings(settings);
  pc.files.put("HighScore.Lst",
               std::span<const std::uint8_t>(highScoreFile({{"Old", 9}, {"Ugh", 3}, {"Low", 1}})));
  newGame({"dizzy2.amd", "party.amd", "tuvlo.amd"});
  bool cursorAtSwitch = false;
  onMusic = [&](const std::string& e) {
    if (e == "load party.amd") cursorAtSwitch = pc.video.cursorVisible();
  };
  typeNames({"a", "b", "c", "d"});
  pc.random.draws({0, 35});  // slot 4 picked, slot 3 starts
  pc.random.draws({0});
  pc.keyboard.up().text(" ");  // tie, right
  pc.random.draws({0});
  pc.keyboard.down().text(" ");  // tie, right
  pc.random.draws({50});
  pc.keyboard.up().text(" ").text("y").text("3").text("7").text("4");  // 3 own, 7 not offered
  pc.random.draws({0});
  pc.keyboard.up().text(" ");  // D: 50 <= 0 is wrong, drinks 4
  pc.random.draws({60});
  pc.keyboard.text("m").text(" ");  // the status screen and back
  endWithEsc();
  keyForCredits();

  const auto result = runWholeProgram();
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.exited);
  EXPECT_FALSE(pc.logged("read+write bravik.cfg: error 2"));
  const state::GameState& s = game->state;
  EXPECT_EQ(s.playerCount, 4);
  EXPECT_TRUE(cursorAtSwitch) << "after the fourth name the cursor stays until the game start";
  EXPECT_EQ(s.turnName, "D");
  EXPECT_EQ(s.slot(4).total, 4);
  EXPECT_EQ(pc.files.get("HighScore.Lst"), highScoreFile({{"Old", 9}, {"D", 4}, {"Ugh", 3}, {"Low", 1}}));
  EXPECT_EQ(music, (std::vector<std::string>{"load dizzy2.amd", "start dizzy2.amd", "stop", "release",
                                             "load party.amd", "start party.amd", "stop", "release",
                                             "load tuvlo.amd", "start tuvlo.amd", "stop", "release"}));
}

TEST_F(FullGame, MusicOffTouchesNoSong) {
  state::Settings settings = state::defaultSettings();
  settings.musicOn = 2;
  writeSettings(settings);
  typeNames({"a", "b", "c", "d"});
  pc.random.draws({0, 0, 0});
  endWithEsc();
  keyForCredits();
  EXPECT_EQ(runWholeProgram().status, 0);
  EXPECT_TRUE(music.empty());
}

TEST_F(FullGame, MissingSongsLeaveTheGameSilentButTheSwitchesStillHappen) {
  newGame({"nosober.amd"});
  typeNames({"a", "b", "c", "d"});
  pc.random.draws({0, 0, 0});
  endWithEsc();
  keyForCredits();
  EXPECT_EQ(runWholeProgram().status, 0);
  EXPECT_EQ(music, (std::vector<std::string>{"load dizzy2.amd", "stop", "release", "load nosober.amd",
                                             "start nosober.amd", "stop", "release", "load tuvlo.amd", "stop",
                                             "release"}));
}

TEST_F(FullGame, AnsiComLoadedSaysSoAndWaitsBeforeTheSettings) {
  pc.programs.ansiAnswer = 0;
  pc.files.put("bravik.cfg", "");  // stops the program right after the wait
  const auto result = runWholeProgram();
  EXPECT_EQ(result.status, 100);
  EXPECT_EQ(row(1).substr(0, 1), " ");
  EXPECT_EQ(row(2).substr(0, 33), "ANSI.COM Loaded .... Please wait!");
  EXPECT_GE(pc.clock.elapsed(), 1999u);
  EXPECT_EQ(pc.events[1], "execute ANSI.COM");
  EXPECT_EQ(pc.events[2], "read+write bravik.cfg");
  EXPECT_EQ(game->ansiLoadedByGame, 1);
}

TEST_F(FullGame, WithoutADriverAnsiComIsLoadedAndRemoved) {
  pc.programs.ansiAnswer = 0;
  typeNames({"a", "b", ""});
  pc.random.draws({0, 0, 0});
  endWithEsc();
  keyForCredits();
  EXPECT_EQ(runWholeProgram().status, 0);
  EXPECT_EQ(pc.events.front(), "ansi check");
  EXPECT_EQ(pc.events[1], "execute ANSI.COM");
  EXPECT_EQ(pc.events.back(), "execute ANSI.COM /U");
  EXPECT_EQ(game->ansiLoadedByGame, 1);
}

TEST_F(FullGame, AnsiComThatCannotRunEndsWithTheWarning) {
  pc.programs.ansiAnswer = 0;
  pc.programs.executeResult = 2;
  const auto result = runWholeProgram();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(row(1).substr(0, 1), " ");
  EXPECT_EQ(row(2).substr(0, 34), "WARNING ERROR: Can't load ANSI.COM");
  EXPECT_EQ(row(4).substr(0, 53), "Add this to your CONFIG.SYS, and reboot your machine.");
  EXPECT_EQ(row(6).substr(0, 38), "DEVICEHIGH=C:\\WINDOWS\\COMMAND\\ANSI.SYS");
  EXPECT_EQ(row(8).substr(0, texts::helpByMail.size()), texts::helpByMail);
  EXPECT_EQ(row(9).substr(0, texts::helpOnWeb.size()), texts::helpOnWeb);
  EXPECT_FALSE(pc.logged("read+write bravik.cfg: error 2"));
  EXPECT_TRUE(music.empty());
}

}  // namespace
}  // namespace bravik::flow::testing
