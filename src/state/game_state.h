#pragma once
// The game record: four player slots, the turn holder (a copy of a name), the two numbers of
// the round, the pot, the streak and the play clock. One value per run.
#include <array>
#include <cstdint>
#include <string>

#include "state/play_clock.h"

namespace bravik::state {

inline constexpr std::size_t nameCapacity = 8;

struct Player {
  std::string name;  // CP437, at most 8 characters; empty: the slot is not in play
  std::uint16_t thisRound = 0;
  std::uint8_t highScore = 0;  // 8 bits: the high-score file stores one byte per score
  std::uint16_t total = 0;
  std::uint8_t meterPercent = 0;
  std::uint8_t meterLength = 0;  // lit meter cells, 0..20
};

struct GameState {
  std::array<Player, 4> players;  // slots 1..4 are players[0..3]
  std::uint8_t playerCount = 0;
  std::string turnName;
  std::uint8_t shownNumber = 0;
  std::uint8_t nextNumber = 0;
  std::uint8_t streak = 0;
  std::uint16_t pot = 0;
  std::string command;
  std::uint8_t lastKey = 0;
  std::uint8_t galleryPosition = 0;
  PlayClock clock;

  Player& slot(int number) { return players[static_cast<std::size_t>(number - 1)]; }
  const Player& slot(int number) const { return players[static_cast<std::size_t>(number - 1)]; }
};

// The upper-case form of a key or character code: only the letters a..z have one, as in the
// run-time library's UpCase.
constexpr std::uint8_t upCase(std::uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<std::uint8_t>(code - 'a' + 'A') : code;
}

// Every slot's counters and meter to 0, the pot to 1; names, turn and numbers untouched.
void resetCounters(GameState& game);
// Upper-cases the first letter (a..z only) of the names of the slots in play.
void capitalizeNames(GameState& game);

}  // namespace bravik::state
