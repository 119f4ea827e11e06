// The music points with the real slot and player on the scripted machine: the event log shows
// the song files read and the timer handler put in and taken out.
#include <gtest/gtest.h>

#include "flow/game.h"
#include "flow_fixture.h"
#include "music_tools/song_module.h"
#include "platform/exit.h"

namespace bravik::flow::testing {
namespace {

// Compiles a song whose order plays a single pattern that is left as resize made it, so the player
// gets a module it can load without the test needing real music.
std::vector<std::uint8_t> silentModule() {
  music::Song song;
  song.title = "quiet";
  song.order = {0};
  song.patterns.resize(1);
  return music::compileSong(song);
}

// The members are built before the constructor body runs, so module already holds its bytes when
// the body stores them under both song names, although it is declared further down.
class RealMusic : public ::testing::Test {
 protected:
  RealMusic() {
    pc.files.put("Ansi.dat", fixtureArchive());
    pc.files.put("dizzy2.amd", std::span<const std::uint8_t>(module));
    pc.files.put("tuvlo.amd", std::span<const std::uint8_t>(module));
    pc.clock.setIdleLimit(60'000);
  }
  // Runs the game through playOnMachine, without the recording music hook that the flow fixture
  // offers, so file reads and timer changes reach the event log.
  scripted::RunResult play() {
    return pc.run([](platform::Machine& m) { playOnMachine(m); });
  }
  std::vector<std::uint8_t> module = silentModule();
  scripted::ScriptedMachine pc;
};

// The first Enter takes the gallery picture and the second leaves the name empty, which ends the
// program while the opening song is still on.
TEST_F(RealMusic, TheOpeningSongPlaysUntilAnEmptyFirstName) {
  pc.keyboard.enter().enter();
  EXPECT_EQ(play().status, 0);
  const long read = pc.indexOf("read dizzy2.amd");
  const long set = pc.indexOf("timer handler set");
  const long removed = pc.indexOf("timer handler removed");
  ASSERT_GE(read, 0);
  EXPECT_GT(set, read);
  EXPECT_GT(removed, set);
  EXPECT_EQ(pc.timer.handler(), nullptr);
}

// Two players and an empty third name start the game, and Escape with y ends it. The list then
// fails to open before the high-score song is read, so the error has to stop the player itself.
TEST_F(RealMusic, ARunTimeErrorWhileASongPlaysStillStopsThePlayer) {
  pc.files.fail("HighScore.Lst", platform::dosError::accessDenied);
  pc.keyboard.enter().text("a").enter().enter().text("b").enter().enter().enter();
  pc.random.draws({0, 0, 0});
  pc.keyboard.escape().text("y");
  const auto result = play();
  EXPECT_EQ(result.status, platform::dosError::accessDenied);
  EXPECT_NE(result.report.find("HighScore.Lst"), std::string::npos);
  EXPECT_GT(pc.indexOf("timer handler removed"), pc.indexOf("timer handler set"));
  EXPECT_EQ(pc.timer.handler(), nullptr);
  EXPECT_FALSE(pc.logged("read tuvlo.amd"));
}

TEST_F(RealMusic, NoFileIsOpenedWithMusicOff) {
  state::Settings s = state::defaultSettings();
  s.musicOn = 0;
  const auto record = state::encodeSettings(s);
  pc.files.put("bravik.cfg", std::span<const std::uint8_t>(record));
  pc.keyboard.enter().enter();
  EXPECT_EQ(play().status, 0);
  EXPECT_FALSE(pc.logged("read dizzy2.amd"));
  EXPECT_FALSE(pc.logged("timer handler set"));
}

}  // namespace
}  // namespace bravik::flow::testing
