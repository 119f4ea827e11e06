#include "flow/game.h"
#include "platform/exit.h"
#include "screen/text_utilities.h"

namespace bravik::flow {

void applyDefaultSettings(Game& game) { game.settings = state::defaultSettings(); }

void loadSettings(Game& game) {
  // Opened for reading and writing, as the original did, so a read-only file also counts as
  // one that cannot be opened. The game never writes it.
  platform::FileRead file =
      game.machine.files.read(state::settingsFileName, platform::OpenMode::readWrite, state::settingsRecordSize);
  if (!file.opened) {
    game.console.clearScreen();
    game.console.setTextColour(14);
    screen::writeCentered(game.console, "Can't find bravik.cfg, using default settings", 13);
    applyDefaultSettings(game);
    screen::waitOrKey(game.console, game.machine.questions, 1000, game.state.lastKey);
    return;
  }
  if (file.error != 0) platform::runtimeError(file.error, "reading", state::settingsFileName);
  const auto settings = state::decodeSettings(file.bytes);
  if (!settings) platform::runtimeError(platform::dosError::readPastEnd, "reading", state::settingsFileName);
  game.settings = *settings;
}

}  // namespace bravik::flow
