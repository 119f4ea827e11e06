#include <array>

#include "flow/game.h"
#include "platform/exit.h"
#include "screen/screen_archive.h"
#include "screen/text_utilities.h"

namespace bravik::flow {

namespace {

// The gallery's pictures, in the order the arrow keys step through them.
constexpr std::array<std::string_view, 10> gallery{"P1      ", "P2      ", "P3      ", "P4      ", "HACKER  ",
                                                   "MANIAC  ", "PIRATE  ", "ORGAN   ", "SNORP   ", "DRUG    "};

void showPicture(Game& game, int position) {
  screen::showArchiveScreen(game.channel, game.machine.files, galleryScreen(position));
}

// Kept on purpose: raw codes, so the capital letters P and H move the gallery like the
// arrows, and the 0 in front of an arrow's scan code is ignored.
platform::Question galleryQuestion(int k) {
  return {.asked = platform::Asked::gallery, .slot = k, .keys = {80, 72, 13}};
}

// The line editor's codes; an extended key it drops whole.
platform::Question nameQuestion(int k) {
  return {.asked = platform::Asked::name,
          .slot = k,
          .keys = platform::Console::lineKeys(),
          .extended = platform::Extended::dropped};
}

// One look at the gallery for player k: number, position, help line, and keys until an arrow
// or Enter.
void galleryPass(Game& game, int k) {
  platform::Console& console = game.console;
  console.setTextColour(14);
  console.moveCursor(22, 9);
  console.write(std::string(1, static_cast<char>('0' + k)));
  console.moveCursor(60, 22);
  console.write("[");
  console.writeNumber(game.state.galleryPosition);
  console.write("/10]");
  console.setTextColour(6);
  screen::writeCentered(console, "Press arrowkeys to chose player, Enter to get player", 24);
  console.moveCursor(8, 10);
  const platform::Question question = galleryQuestion(k);
  game.machine.questions.ask(question);
  game.state.lastKey = 32;
  do {
    game.state.lastKey = console.readKey();
  } while (!question.keys.contains(game.state.lastKey));
  console.setTextColour(14);
  stepGallery(game);
}

[[noreturn]] void endForTooFewPlayers(Game& game, int column, std::string_view message) {
  game.console.moveCursor(column, 10);
  game.console.write(message);
  screen::waitOrKey(game.console, game.machine.questions, 1000, game.state.lastKey);
  game.music->endMusic(game.settings.musicOn, game.slot);
  platform::exitProgram(0);
}

}  // namespace

std::string_view galleryScreen(int position) { return gallery[static_cast<std::size_t>(position - 1)]; }

void stepGallery(Game& game) {
  std::uint8_t& position = game.state.galleryPosition;
  game.galleryMoved = 1;
  if (game.state.lastKey == 80) {
    position = static_cast<std::uint8_t>(position % 10 + 1);
    showPicture(game, position);
  } else if (game.state.lastKey == 72) {
    position = static_cast<std::uint8_t>(position == 1 ? 10 : position - 1);
    showPicture(game, position);
  } else {
    game.galleryMoved = 0;
  }
}

void registerPlayers(Game& game) {
  platform::Console& console = game.console;
  for (int k = 1; k <= 4; ++k) {
    game.state.playerCount = static_cast<std::uint8_t>(k - 1);
    showPicture(game, 1);
    if (k >= 2) game.state.galleryPosition = 1;
    if (k >= 3) {
      console.setTextColour(14);
      screen::writeCentered(console, "Leave name bar clear, if no more players wanted!", 25);
    }
    do {
      galleryPass(game, k);
    } while (game.galleryMoved == 1);

    screen::showCursor(game.machine.video);
    game.machine.questions.ask(nameQuestion(k));
    // The whole line is read and echoed; the name keeps its first eight characters.
    const std::string name = console.readLine().substr(0, state::nameCapacity);
    game.state.slot(k).name = name;
    if (k < 4) screen::hideCursor(game.machine.video);

    if (name.empty()) {
      if (k == 1) endForTooFewPlayers(game, 8, ".. add more players ..");
      if (k == 2) endForTooFewPlayers(game, 9, "U can't play single");
      return;
    }
  }
  game.state.playerCount = 4;
  stopSong(game);
  playSong(game, game.settings.songFile);
}

}  // namespace bravik::flow
