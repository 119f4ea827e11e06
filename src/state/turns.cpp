#include "state/turns.h"

#include "screen/text_utilities.h"

namespace bravik::state {

namespace {

// The turn holder's slot, tested from the highest slot down (namesakes count as the higher
// one); 0 when no slot of the players carries the name.
int holderSlotFromTop(const GameState& game) {
  for (int n = game.playerCount; n >= 1; --n)
    if (game.slot(n).name == game.turnName) return n;
  return 0;
}

void giveTurnTo(GameState& game, int slot) { game.turnName = game.slot(slot).name; }

}  // namespace

int firstPlayerSlot(std::uint32_t r, int playerCount) {
  int slot = 0;
  if (r >= 31 && r <= 40 && playerCount == 4) slot = 4;
  if (r >= 21 && r <= 30 && playerCount >= 3) slot = 3;
  if (r >= 11 && r <= 20) slot = 2;
  if (r <= 10) slot = 1;
  return slot;
}

void chooseFirstPlayer(GameState& game, platform::Random& random) {
  const std::uint32_t r = random.below(10u * game.playerCount);
  const int slot = firstPlayerSlot(r, game.playerCount);
  if (slot != 0) giveTurnTo(game, slot);
}

void advanceTurn(GameState& game) {
  if (game.playerCount == 2) {
    giveTurnTo(game, game.turnName == game.slot(1).name ? 2 : 1);
    return;
  }
  // Downwards: each slot hands to the one below it, slot 1 to the last.
  const int holder = holderSlotFromTop(game);
  if (holder == 0) return;
  giveTurnTo(game, holder == 1 ? game.playerCount : holder - 1);
}

std::string handOnPrompt(int playerCount, int holderSlot) {
  std::string offered;
  int count = 0;
  for (int n = 1; n <= playerCount; ++n) {
    if (n == holderSlot) continue;
    ++count;
    if (count > 1) offered += count == playerCount - 1 ? " or " : ",";
    offered += static_cast<char>('0' + n);
  }
  return "Wich Player? " + offered + " ";
}

void handOnTurn(GameState& game, platform::Console& console) {
  if (game.playerCount == 2) {
    advanceTurn(game);
    return;
  }
  const int holder = holderSlotFromTop(game);
  if (holder == 0) return;
  console.setTextColour(14);
  screen::writeCentered(console, handOnPrompt(game.playerCount, holder), 17);
  console.setTextColour(6);
  for (;;) {
    const int key = console.readKey();
    const int chosen = key - '0';
    if (chosen >= 1 && chosen <= game.playerCount && chosen != holder) {
      giveTurnTo(game, chosen);
      return;
    }
  }
}

}  // namespace bravik::state
