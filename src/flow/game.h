#pragma once
// The whole run of the game as one value: the game record with its play clock, the settings,
// the high-score list, the module slot, the output channel and the flow's own two values, with
// the machine, the console and the music it works on. Every operation of the flow takes it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "flow/music_control.h"
#include "music/module_slot.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "screen/output_channel.h"
#include "state/game_state.h"
#include "state/high_scores.h"
#include "state/settings.h"

namespace bravik::flow {

struct Game {
  Game(platform::Machine& onMachine, platform::Console& withConsole, std::unique_ptr<MusicControl> withMusic)
      : machine(onMachine), console(withConsole), music(std::move(withMusic)) {}

  platform::Machine& machine;
  platform::Console& console;

  state::GameState state;
  state::Settings settings;
  state::HighScoreTable highScores;
  music::ModuleSlot slot;
  screen::OutputChannel channel;
  std::uint8_t ansiLoadedByGame = 0;  // 1: the game ran ANSI.COM and removes it at the end
  std::string verdictText;            // shared by both verdict lines and every status visit
  std::uint8_t galleryMoved = 0;      // 1: the key just read moved the gallery

  // Declared after the slot, so it is destroyed first: the player stops before the module's
  // blocks go away.
  std::unique_ptr<MusicControl> music;
};

// The program, from the ANSI driver check to the credits; ends with exitProgram.
[[noreturn]] void runProgram(Game& game);
// The credits screen in mode 13h until a key is pressed (the key is left unread).
void showCredits(Game& game);

// The music points, each only when musicOn is 1: load a song and start it if it loaded; stop
// the player and release the slot.
void playSong(Game& game, std::string_view fileName);
void stopSong(Game& game);

// bravik.cfg, or the defaults after a notice.
void loadSettings(Game& game);
void applyDefaultSettings(Game& game);

// The players, from the avatar gallery and the names; ends the program on an empty first or
// second name.
void registerPlayers(Game& game);
void stepGallery(Game& game);

// The guessing loop; returns when Esc has been confirmed.
void playGame(Game& game);
void readCommand(Game& game);

// The status screen of the turn holder, refreshed until a key is pressed.
void showStatusScreen(Game& game);

// Builds the console and the real music on the machine and runs the program.
void playOnMachine(platform::Machine& machine);

// The gallery's archive record names, positions 1..10.
std::string_view galleryScreen(int position);

}  // namespace bravik::flow
