// What the on-screen buttons offer follows what the game asks, read from its screens in a
// whole game on the scripted machine.
#include "web/touch_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game.h"
#include "host/replay.h"
#include "platform/watched_keyboard.h"
#include "scripted/machine.h"
#include "state/settings.h"
#include "support/data_files.h"

namespace bravik::web {
namespace {

std::string name(const TouchPrompt& p) {
  switch (p.ask) {
    case Ask::anyKey: return "any key";
    case Ask::gallery: return "gallery";
    case Ask::name: return "name";
    case Ask::guess: return "guess";
    case Ask::yesNo: return "yes or no";
    case Ask::player: return "player " + p.players;
  }
  return "?";
}

// The prompts the game's waits showed, each once in a row.
std::vector<std::string> promptsOfAGame(scripted::ScriptedMachine& pc) {
  std::vector<std::string> seen;
  platform::WatchedKeyboard keys(pc.keyboard, [&](platform::WatchedKeyboard::Call) {
    const std::string p = name(touchPrompt(pc.video));
    if (seen.empty() || seen.back() != p) seen.push_back(p);
  });
  host::ReplayRandom random(16);
  platform::Machine m{pc.video, keys, pc.clock, random, pc.files, pc.standardOutput,
                      pc.programs, pc.serial, pc.timer, pc.opl2};
  const auto result = pc.run([&](platform::Machine&) { flow::playOnMachine(m); });
  EXPECT_EQ(result.status, 0) << result.report;
  return seen;
}

TEST(TouchPrompt, FollowsAWholeGame) {
  const auto archive = test_support::shippedFile("Ansi.dat");
  if (!archive) GTEST_SKIP() << "BRAVIK_DATA has no Ansi.dat";
  scripted::ScriptedMachine pc;
  pc.files.put("Ansi.dat", *archive);
  const auto settings = state::encodeSettings(state::defaultSettings());
  pc.files.put("bravik.cfg", std::span<const std::uint8_t>(settings));
  pc.keyboard.pause(3000).down().enter().text("ann").enter();
  pc.keyboard.pause(100).enter().text("bob").enter();
  pc.keyboard.pause(100).enter().text("cy").enter();
  pc.keyboard.pause(100).enter().enter();                     // no fourth player
  pc.keyboard.pause(100).key(171).pause(500).key(' ');       // the status screen and back
  // With this seed the third guess is the third right one in a row: pass it on.
  for (int i = 0; i < 3; ++i) pc.keyboard.pause(100).up().pause(100).key(' ');
  pc.keyboard.pause(100).key('Y').pause(100).keys({'1', '2', '3'});
  pc.keyboard.pause(100).escape().pause(100).key('N');        // not yet
  pc.keyboard.pause(100).escape().pause(100).key('Y').pause(5000).key(' ');
  const auto seen = promptsOfAGame(pc);
  const std::vector<std::string> expected{
      "any key",                                                    // the logo
      "gallery", "name", "gallery", "name", "gallery", "name",      // three players
      "gallery", "name",                                            // and an empty fourth name
      "guess",   "any key",                                         // the status screen
      "guess",   "any key", "guess", "any key", "guess", "any key",  // three right guesses
      "yes or no", "player 23", "guess",                            // passed on
      "yes or no", "guess", "yes or no",                            // Esc: not yet, then yes
      "any key"};                                                   // the high scores, the credits
  EXPECT_EQ(seen, expected);
}

TEST(TouchPrompt, TheDigitsOfferedAreTheOnesOnTheScreen) {
  platform::VideoState video;
  const std::string prompt = "Wich Player? 1,3 or 4 ";
  for (std::size_t i = 0; i < prompt.size(); ++i)
    video.putCell(30 + static_cast<int>(i), 17, static_cast<std::uint8_t>(prompt[i]), 0x0E);
  EXPECT_EQ(touchPrompt(video), (TouchPrompt{Ask::player, "134"}));
  video.setMode(platform::modeGraphics);
  EXPECT_EQ(touchPrompt(video), TouchPrompt{});
}

}  // namespace
}  // namespace bravik::web
