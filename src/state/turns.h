#pragma once
// Who guesses: the random first pick, the fixed downward rotation and the hand-on after three
// right guesses. Players are found by name, so namesakes share a turn.
#include "platform/console.h"
#include "platform/question.h"
#include "platform/random.h"
#include "state/game_state.h"

namespace bravik::state {

// Draws r below 10 x playerCount and makes the slot of r's band the turn holder.
void chooseFirstPlayer(GameState& game, platform::Random& random);
// The slot that a draw r picks: 0..10 slot 1, 11..20 slot 2, 21..30 slot 3, 31..40 slot 4.
int firstPlayerSlot(std::uint32_t r, int playerCount);
// Moves the turn to the next slot of the rotation (2 -> 1 -> 4 -> 3 -> 2 with four players).
void advanceTurn(GameState& game);
// Two players: as advanceTurn. Three or four: asks on row 17 which player takes over and waits
// for one of the offered digits.
void handOnTurn(GameState& game, platform::Console& console, platform::Questions& questions);

// The slot the game's questions of a turn name: the first slot, 1 up to the player count, whose
// name equals turnName exactly (the one the booking of a lost pot reaches first, standing for
// its namesakes); 0 when none does.
int turnHolderSlot(const GameState& game);

// The prompt offered to the turn holder of a slot, e.g. "Wich Player? 1,2 or 4 ".
std::string handOnPrompt(int playerCount, int holderSlot);

}  // namespace bravik::state
