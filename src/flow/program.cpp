/*
 * Takes the program through its phases: start-up, player registration, the guessing loop and the
 * ending, all working on the one Game value. The opening song starts during start-up, is replaced
 * once four players are registered, and gives way to the closing song at the end. Songs go through
 * playSong and stopSong, which do nothing unless musicOn is 1, so the settings have to be loaded
 * before the first song. The ending leaves through exitProgram, so nothing after it runs.
 */
#include "flow/game.h"
#include "flow/texts.h"
#include "platform/exit.h"
#include "screen/screen_archive.h"
#include "screen/screen_images.h"
#include "screen/text_utilities.h"
#include "state/play_clock.h"
#include "state/scoreboard.h"
#include "state/turns.h"

namespace bravik::flow {

namespace {

constexpr std::string_view ansiProgram = "ANSI.COM";
constexpr std::string_view openingSong = "dizzy2.amd";
constexpr std::string_view closingSong = "tuvlo.amd";

// Ends the current console line and starts the next, scrolling at the bottom as DOS did.
void newLine(platform::Console& console) {
  if (console.cursorRow() < platform::textRows) {
    console.moveCursor(1, console.cursorRow() + 1);
  } else {
    // Blanks fill the row from the cursor through the last column, which pushes the text up; on an
    // 80-column row with the cursor in column 10 that is 71 blanks.
    console.write(std::string(static_cast<std::size_t>(platform::textColumns - console.cursorColumn() + 1), ' '));
    console.moveCursor(1, platform::textRows);
  }
}

void writeLine(platform::Console& console, std::string_view text) {
  console.write(text);
  newLine(console);
}

[[noreturn]] void reportAnsiFailure(platform::Console& console) {
  writeLine(console, "");
  writeLine(console, "WARNING ERROR: Can't load ANSI.COM");
  writeLine(console, "");
  writeLine(console, "Add this to your CONFIG.SYS, and reboot your machine.");
  writeLine(console, "");
  writeLine(console, "DEVICEHIGH=C:\\WINDOWS\\COMMAND\\ANSI.SYS");
  writeLine(console, "");
  writeLine(console, texts::helpByMail);
  writeLine(console, texts::helpOnWeb);
  platform::exitProgram(0);
}

void ensureAnsiDriver(Game& game) {
  // Cleared first so that the early return for a driver already installed leaves it 0, and endGame
  // then does not unload a driver the game did not load.
  game.ansiLoadedByGame = 0;
  if (screen::ansiDriverInstalled(game.machine.programs)) return;
  // A nonzero result ends the program here, so the flag below is set only after a successful load.
  if (game.machine.programs.execute(ansiProgram, "") != 0) reportAnsiFailure(game.console);
  writeLine(game.console, "");
  writeLine(game.console, "ANSI.COM Loaded .... Please wait!");
  screen::waitOrKey(game.console, game.machine.questions, 2000, game.state.lastKey);
  game.ansiLoadedByGame = 1;
}

void startUp(Game& game) {
  ensureAnsiDriver(game);
  loadSettings(game);
  game.machine.random.randomize();
  screen::hideCursor(game.machine.video);
  screen::showLogo(game.channel, game.machine, game.state.lastKey);
  screen::waitOrKey(game.console, game.machine.questions, 2000, game.state.lastKey);
  game.state.galleryPosition = 1;
  playSong(game, openingSong);
  game.console.setTextColour(14);
}

void startGame(Game& game) {
  state::GameState& s = game.state;
  state::startClock(s.clock, game.machine.clock);
  screen::hideCursor(game.machine.video);
  state::resetCounters(s);
  screen::showBoard(game.machine.video, s.playerCount);
  // The first guess is judged against this number. From then on showResult replaces it with each
  // revealed number, while playGame draws only the hidden one.
  s.shownNumber = static_cast<std::uint8_t>(game.machine.random.below(99));
  // Must come before the names are drawn and the first player is chosen, because turns and scores
  // find players by comparing names.
  state::capitalizeNames(s);
  state::drawNames(s, game.console);
  game.console.setTextColour(14);
  screen::writeCentered(game.console, texts::titleLine, 25);
  state::chooseFirstPlayer(s, game.machine.random);
  s.streak = 0;
  state::advanceTurn(s);
  s.clock.clockState = 1;
}

void showHighScores(Game& game) {
  screen::showArchiveScreen(game.channel, game.machine.files, "HIGH    ");
  game.console.setTextColour(14);
  for (int i = 1; i <= 10; ++i) {
    // The list counts from 1 for the rows and from 0 for the arrays: i = 1 reads entry 0 and lands
    // on row 12, i = 10 reads entry 9 on row 21.
    const auto entry = static_cast<std::size_t>(i - 1);
    game.console.moveCursor(28, 11 + i);
    game.console.write(game.highScores.names[entry]);
    game.console.moveCursor(40, 11 + i);
    game.console.writeNumber(game.highScores.scores[entry]);
  }
  screen::waitOrKey(game.console, game.machine.questions, 3000, game.state.lastKey);
}

[[noreturn]] void endGame(Game& game) {
  // Runs before the list is shown, so the screen includes this game's results.
  state::updateHighScores(game.state, game.highScores, game.machine.files);
  showHighScores(game);
  // The song from registration may still hold the slot, so it is stopped and released before the
  // closing song is loaded into the same slot.
  stopSong(game);
  playSong(game, closingSong);
  showCredits(game);
  stopSong(game);
  screen::showCursor(game.machine.video);
  if (game.ansiLoadedByGame == 1) (void)game.machine.programs.execute(ansiProgram, "/U");
  platform::exitProgram(0);
}

// How often the credits are drawn again while they wait for a key.
constexpr std::uint32_t creditsRedrawMilliseconds = 200;

void drawCredits(Game& game) {
  platform::VideoState& video = game.machine.video;
  screen::writeCentered40(video, 5, texts::thanksArtist, 14);
  screen::writeCentered40(video, 7, texts::thanksMusician, 14);
  screen::writeCentered40(video, 13, texts::hadFun, 13);
  screen::writeCentered40(video, 15, game.settings.creditName, 5);
  screen::writeCentered40(video, 24, texts::closingCredit, 6);
}

}  // namespace

// Load means: set the file name and load; start only what loaded.
void playSong(Game& game, std::string_view fileName) {
  if (game.settings.musicOn != 1) return;
  game.slot.fileName = std::string(fileName.substr(0, 255));
  game.music->loadModule(game.slot);
  // A song that fails to load is skipped silently and the game goes on without music.
  if (game.slot.loaded == 1) game.music->startPlayer(game.slot);
}

void stopSong(Game& game) {
  if (game.settings.musicOn != 1) return;
  // The player has to stop before the release, since it plays from the blocks the slot owns.
  game.music->stopPlayer();
  game.music->releaseModule(game.slot);
}

void showCredits(Game& game) {
  screen::setVideoMode(game.machine.video, platform::modeGraphics);
  game.machine.questions.ask({.wait = platform::Wait::looks});
  // The credits are drawn at least once, even when a key is already waiting, and again after every
  // 200 ms without one.
  do {
    drawCredits(game);
  } while (!game.console.waitForKey(creditsRedrawMilliseconds));
  screen::setVideoMode(game.machine.video, platform::modeText);
}

void runProgram(Game& game) {
  startUp(game);
  registerPlayers(game);
  startGame(game);
  playGame(game);
  endGame(game);
}

void playOnMachine(platform::Machine& machine) {
  // Declared before the game, which keeps a reference to it, so the console is destroyed after the
  // game.
  platform::Console console(machine.video, machine.keyboard, machine.clock);
  Game game(machine, console, std::make_unique<PlayerMusic>(machine));
  runProgram(game);
}

}  // namespace bravik::flow
