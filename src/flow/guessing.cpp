#include "flow/game.h"
#include "flow/texts.h"
#include "screen/screen_images.h"
#include "screen/text_utilities.h"
#include "state/scoreboard.h"
#include "state/turns.h"

namespace bravik::flow {

namespace {

// The turn holder is asked every question of a turn; `keys` all codes unless given.
platform::Question turnQuestion(const Game& game, platform::Asked asked,
                                platform::KeyCodes keys = platform::KeyCodes::all()) {
  return {.asked = asked, .slot = state::turnHolderSlot(game.state), .keys = keys};
}

// A key that goes on after a result; it takes one code, so an arrow leaves its scan code.
void acknowledge(Game& game) {
  game.machine.questions.ask(turnQuestion(game, platform::Asked::anyKey));
  (void)game.console.readKey();
}

void drawBoard(Game& game) {
  platform::Console& console = game.console;
  state::GameState& s = game.state;
  console.setTextColour(14);
  state::computeMeters(s, game.settings);
  screen::showBoard(game.machine.video, s.playerCount);
  state::drawNames(s, console);
  state::drawTurnName(s, console);
  state::drawPanels(s, console);
  console.setTextColour(14);
  screen::writeCentered(console, texts::titleLine, 25);
  console.moveCursor(35, 12);
  console.write(" DRiNK: ");
  console.setTextColour(6);
  console.writeNumber(s.pot);
  console.moveCursor(30, 1);
  console.writeNumber(s.shownNumber);
}

// True when the players confirm the end.
bool confirmEnd(Game& game) {
  platform::Console& console = game.console;
  console.setTextColour(14);
  console.moveCursor(31, 13);
  console.write("Are you sure? [Y/N]");
  // Only Y and N answer, in either case (the game upper-cases the key).
  const platform::Question question = turnQuestion(game, platform::Asked::yesNo, {'Y', 'y', 'N', 'n'});
  game.machine.questions.ask(question);
  for (;;) {
    const std::uint8_t key = console.readKey();
    if (!question.keys.contains(key)) continue;
    return state::upCase(key) == 'Y';
  }
}

void showResult(Game& game, std::string_view text) {
  game.console.setTextColour(6);
  game.console.moveCursor(30, 13);
  game.console.write(text);
  game.console.writeNumber(game.state.nextNumber);
  game.state.shownNumber = game.state.nextNumber;
}

void rightGuess(Game& game) {
  state::GameState& s = game.state;
  showResult(game, "Right ..... It was ");
  ++s.pot;
  acknowledge(game);
  ++s.streak;
  if (s.streak < 3) return;
  // Kept on purpose: any key but Y declines, so the question comes back after every further
  // right guess; an arrow declines with its 0 and leaves its scan code as the next guess.
  screen::writeCentered(game.console, "Would you pass it on? [Y/N]", 13);
  game.machine.questions.ask(turnQuestion(game, platform::Asked::yesNo));
  if (state::upCase(game.console.readKey()) == 'Y') {
    s.streak = 0;
    state::handOnTurn(s, game.console, game.machine.questions);
  }
}

void wrongGuess(Game& game) {
  state::GameState& s = game.state;
  showResult(game, "Wrong ..... It was ");
  // Players are found by name: every namesake of the turn holder drinks the pot.
  for (state::Player& p : s.players) {
    if (p.name != s.turnName) continue;
    p.thisRound = s.pot;
    p.total = static_cast<std::uint16_t>(p.total + s.pot);
    // Kept on purpose: compared whole, stored as the low 8 bits (the file has one byte).
    if (p.highScore < s.pot) p.highScore = static_cast<std::uint8_t>(s.pot);
  }
  s.pot = 1;
  s.streak = 0;
  acknowledge(game);
}

}  // namespace

void readCommand(Game& game) {
  state::GameState& s = game.state;
  const std::uint8_t menuKey = game.settings.menuKey;
  platform::Question question = turnQuestion(game, platform::Asked::guess, {80, 72, 27, menuKey});
  question.menuKey = menuKey;
  game.machine.questions.ask(question);
  s.lastKey = 32;
  do {
    s.lastKey = game.console.readKey();
  } while (!question.keys.contains(s.lastKey));
  // Later matches replace earlier ones, so a menu key of 80, 72 or 27 takes that key over.
  if (s.lastKey == 80) s.command = "Lower";
  if (s.lastKey == 72) s.command = "Higher";
  if (s.lastKey == 27) s.command = "Esc";
  if (s.lastKey == menuKey) s.command = "Menu";
}

void playGame(Game& game) {
  state::GameState& s = game.state;
  for (;;) {
    // The number is fixed before the board is shown, from a new seed every time.
    game.machine.random.randomize();
    s.nextNumber = static_cast<std::uint8_t>(game.machine.random.below(99));
    for (bool guessed = false; !guessed;) {
      drawBoard(game);
      readCommand(game);
      if (s.command == "Menu") {
        showStatusScreen(game);
      } else if (s.command == "Esc") {
        if (confirmEnd(game)) return;
      } else {
        // A tie is right either way.
        const bool right = s.command == "Lower" ? s.shownNumber >= s.nextNumber : s.shownNumber <= s.nextNumber;
        if (right) {
          rightGuess(game);
        } else {
          wrongGuess(game);
        }
        guessed = true;
      }
    }
  }
}

}  // namespace bravik::flow
