#pragma once
// What the game waits for, as its screen shows it, so that a touch screen can offer just the
// buttons that answer it. The game itself only reads keys; its questions are on the screen
// (the gallery's help line, "[Y/N]", "Wich Player?", the blinking cursor of a name, the
// result line), and that is what this looks for.
#include <string>

#include "platform/video.h"

namespace bravik::web {

enum class Ask {
  anyKey,   // a key goes on: the logo, a result, the status screen, the high scores, the credits
  gallery,  // the avatar gallery: next, previous, take
  name,     // a name is typed: the device's own keyboard, Backspace, Enter
  guess,    // the board: higher, lower, the status screen, the end
  yesNo,    // a question with [Y/N]
  player,   // "Wich Player?": the digits offered
};

struct TouchPrompt {
  Ask ask = Ask::anyKey;
  std::string players;  // Ask::player: the digits offered, e.g. "124"
  bool operator==(const TouchPrompt&) const = default;
};

TouchPrompt touchPrompt(const platform::VideoState& video);

}  // namespace bravik::web
