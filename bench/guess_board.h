#pragma once
// The four-player board and one pass of the guessing loop's drawing, for the benchmarks that
// measure what a guess changes on the screen (the terminal's bytes, the phones' mirror).
#include "platform/console.h"
#include "screen/screen_images.h"
#include "screen/text_utilities.h"
#include "state/scoreboard.h"

namespace bench_board {
using namespace bravik;

// A keyboard and clock that are never used: the screen library only needs them to exist.
struct Idle final : platform::Keyboard, platform::Clock {
  std::uint8_t readKey() override { return 13; }
  bool keyPressed() override { return false; }
  bool waitForKey(std::uint32_t) override { return false; }
  platform::TimeOfDay now() override { return {}; }
  void delay(std::uint32_t) override {}
};

struct Board {
  platform::VideoState video;
  Idle idle;
  platform::Console console{video, idle, idle};
  state::GameState game;
  state::Settings settings = state::defaultSettings();

  Board() {
    const char* names[] = {"Anna", "Bo", "Caspar", "Dorthe"};
    for (int i = 0; i < 4; ++i) game.slot(i + 1).name = names[i];
    game.playerCount = 4;
    game.turnName = "Bo";
    game.pot = 1;
    video.setCursorShape(platform::cursorHidden);
  }

  // One pass of the guessing loop's drawing: the board copied again, names, the blinking turn
  // holder, every panel, the title line, the pot, the shown number and the result line.
  void drawPass(int guess) {
    game.shownNumber = static_cast<std::uint8_t>((guess * 37) % 99);
    game.pot = static_cast<std::uint16_t>(1 + guess % 5);
    state::Player& p = game.slot(1 + guess % 4);
    p.thisRound = static_cast<std::uint16_t>(guess % 7);
    p.total = static_cast<std::uint16_t>(p.total + p.thisRound);
    if (p.thisRound > p.highScore) p.highScore = static_cast<std::uint8_t>(p.thisRound);
    console.setTextColour(14);
    state::computeMeters(game, settings);
    screen::showBoard(video, game.playerCount);
    state::drawNames(game, console);
    state::drawTurnName(game, console);
    state::drawPanels(game, console);
    console.setTextColour(14);
    screen::writeCentered(console, "The drinking game", 25);
    console.moveCursor(35, 12);
    console.write(" DRiNK: ");
    console.setTextColour(6);
    console.writeNumber(game.pot);
    console.moveCursor(30, 1);
    console.writeNumber(game.shownNumber);
    console.moveCursor(30, 13);
    console.write(guess % 2 ? "Right ..... It was " : "Wrong ..... It was ");
    console.writeNumber((guess * 53) % 99);
  }
};

}  // namespace bench_board
