#pragma once
// The live values on the board: names, the blinking turn holder, THIS ROUND, HIGHSCORE, TOTAL
// and the 20-cell drink meter of each panel.
#include "platform/console.h"
#include "state/game_state.h"
#include "state/settings.h"

namespace bravik::state {

// meterPercent and meterLength of all four slots, used or not.
void computeMeters(GameState& game, const Settings& settings);
// The names of the slots in play at their name positions, in the current colour.
void drawNames(const GameState& game, platform::Console& console);
// The turn holder's name once more in blinking yellow; a turnName that matches no slot
// becomes slot 1's name. Leaves the colour at 14.
void drawTurnName(GameState& game, platform::Console& console);
// Every named slot's three values and lit meter cells; leaves the colour at 1.
void drawPanels(const GameState& game, platform::Console& console);

// Whole beers drunk; 0 when sipsPerBeer is 0.
std::uint16_t wholeBeers(std::uint16_t total, std::uint8_t sipsPerBeer);

}  // namespace bravik::state
