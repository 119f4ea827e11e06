/*
 * Resets the counters of a game record and capitalizes its names, both in place.
 */
#include "state/game_state.h"

namespace bravik::state {

void resetCounters(GameState& game) {
  for (Player& p : game.players) {
    p.highScore = 0;
    p.meterPercent = 0;
    p.thisRound = 0;
    p.meterLength = 0;
    p.total = 0;
  }
  game.pot = 1;
}

void capitalizeNames(GameState& game) {
  // A count below 2 still covers two slots, and one above 4 stops at four.
  const int last = game.playerCount >= 4 ? 4 : game.playerCount >= 3 ? 3 : 2;
  for (int n = 1; n <= last; ++n) {
    std::string& name = game.slot(n).name;
    if (!name.empty()) name[0] = static_cast<char>(upCase(static_cast<std::uint8_t>(name[0])));
  }
}

}  // namespace bravik::state
