#pragma once
// The on-screen buttons of what the game asks: the page offers just the answers of the
// question the game handed before its wait.
#include <cstdint>
#include <string>

#include "platform/question.h"

namespace bravik::web {

struct TouchPrompt {
  platform::Asked ask = platform::Asked::anyKey;
  std::string players;       // Asked::player: the digits offered, e.g. "124"
  std::uint8_t menuKey = 0;  // Asked::guess: the code the status button sends
  bool operator==(const TouchPrompt&) const = default;
};

TouchPrompt touchPrompt(const platform::Question& question);

// The number the page's script knows the question by (bravik.js: `ask`).
int pageAskCode(platform::Asked ask);

}  // namespace bravik::web
