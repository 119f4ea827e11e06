#include "flow/game.h"
#include "screen/screen_images.h"
#include "state/play_clock.h"
#include "state/scoreboard.h"
#include "state/turns.h"

namespace bravik::flow {

namespace {

// How often the time line is redrawn while the screen waits for a key.
constexpr std::uint32_t refreshMilliseconds = 200;

// Totals above the bound leave verdictText as it was (kept on purpose: the line then repeats
// the last verdict written, on any visit).
void firstVerdict(std::string& verdict, unsigned total, unsigned bound) {
  if (total <= 29) verdict = "You can still drive .. but not for long";
  else if (total <= 40) verdict = "You can ... But you better not!";
  else if (total <= 75) verdict = "It's getting more tricky now ...";
  else if (total <= bound) verdict = "NO!";
}

void secondVerdict(std::string& verdict, unsigned total, unsigned bound) {
  if (total <= 29) verdict = "Hell No ... ";
  else if (total <= 40) verdict = "No .... Unless you're under 18!";
  else if (total <= 75) verdict = "Nope not yet...";
  else if (total <= 105) verdict = "Maybe ... can you take any more?";
  else if (total <= bound) verdict = "I think so .... But keep on drinking!";
}

void writeAt(platform::Console& console, int column, int row, std::string_view text) {
  console.moveCursor(column, row);
  console.write(text);
}

void drawTime(Game& game, unsigned total) {
  platform::Console& console = game.console;
  state::PlayClock& clock = game.state.clock;
  state::readPlayClock(clock, game.machine.clock);
  // The average waits for the first whole hour, so it never divides by 0.
  if (total != 0 && clock.hours != 0) {
    console.moveCursor(31, 10);
    console.writeNumber(total / clock.totalMinutes);
  } else {
    writeAt(console, 31, 10, "0                                    ");
    if (clock.totalMinutes == 0) writeAt(console, 31, 10, "You haven't played a minute yet");
  }
  console.moveCursor(35, 13);
  console.writeNumber(clock.hours);
  console.write(" hours - ");
  console.writeNumber(clock.minutes);
  console.write(" Min.");
}

void showSlot(Game& game, const state::Player& player) {
  platform::Console& console = game.console;
  const unsigned total = player.total;
  // Kept on purpose: the bound is formed in 16 bits and wraps for very large settings.
  const unsigned bound = static_cast<std::uint16_t>(game.settings.beerLimit * game.settings.sipsPerBeer + 1000);
  console.moveCursor(31, 7);
  console.writeNumber(state::wholeBeers(player.total, game.settings.sipsPerBeer));
  firstVerdict(game.verdictText, total, bound);
  writeAt(console, 31, 8, game.verdictText);
  secondVerdict(game.verdictText, total, bound);
  writeAt(console, 31, 9, game.verdictText);
  state::readPlayClock(game.state.clock, game.machine.clock);
  console.moveCursor(31, 11);
  console.writeNumber(player.highScore);
  // Redrawn until a key waits; between redraws the wait uses no CPU. A key still waiting
  // from a namesake's block ends this one after one drawing.
  game.machine.questions.ask({.slot = state::turnHolderSlot(game.state), .wait = platform::Wait::looks});
  do {
    drawTime(game, total);
  } while (!console.waitForKey(refreshMilliseconds));
}

}  // namespace

void showStatusScreen(Game& game) {
  platform::Console& console = game.console;
  screen::showExtraMenuScreen(game.machine.video);
  console.setTextColour(10);
  writeAt(console, 24, 5, game.state.turnName);
  console.setTextColour(5);
  for (const state::Player& p : game.state.players)
    if (p.name == game.state.turnName) showSlot(game, p);
  game.machine.questions.ask({.slot = state::turnHolderSlot(game.state)});
  (void)console.readKey();
}

}  // namespace bravik::flow
