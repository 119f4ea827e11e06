/*
 * Decides whose turn it is by writing a player's name into turnName; slots are found again by
 * comparing names. Rotation and hand-on among three or more players search from the highest slot
 * down, while turnHolderSlot searches upwards, so the two can give different slots when names
 * repeat.
 */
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

// The digits of every slot in play but the holder's.
platform::Question handOnQuestion(const GameState& game, int holder) {
  platform::Question question{.asked = platform::Asked::player, .slot = turnHolderSlot(game), .keys = {}};
  for (int n = 1; n <= game.playerCount; ++n) {
    if (n == holder) continue;
    // Bit n - 1 stands for slot n: holder 2 of four players leaves bits 0, 2 and 3, which is 13.
    question.offered = static_cast<std::uint8_t>(question.offered | 1u << (n - 1));
    question.keys.add(static_cast<std::uint8_t>('0' + n));
  }
  return question;
}

}  // namespace

int turnHolderSlot(const GameState& game) {
  for (int n = 1; n <= game.playerCount; ++n)
    if (game.slot(n).name == game.turnName) return n;
  return 0;
}

int firstPlayerSlot(std::uint32_t r, int playerCount) {
  int slot = 0;
  if (r >= 31 && r <= 40 && playerCount == 4) slot = 4;
  if (r >= 21 && r <= 30 && playerCount >= 3) slot = 3;
  if (r >= 11 && r <= 20) slot = 2;
  if (r <= 10) slot = 1;
  return slot;
}

void chooseFirstPlayer(GameState& game, platform::Random& random) {
  // With four players r runs from 0 to 39, so slot 1 has eleven winning values, slots 2 and 3 ten
  // each and slot 4 nine.
  const std::uint32_t r = random.below(10u * game.playerCount);
  const int slot = firstPlayerSlot(r, game.playerCount);
  if (slot != 0) giveTurnTo(game, slot);
}

void advanceTurn(GameState& game) {
  if (game.playerCount == 2) {
    // A name other than slot 1's, even one that no slot carries, passes the turn to slot 1.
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
    // The last of the playerCount - 1 digits gets " or "; the count comes out right only when
    // holderSlot is one of the slots in play.
    if (count > 1) offered += count == playerCount - 1 ? " or " : ",";
    offered += static_cast<char>('0' + n);
  }
  return "Wich Player? " + offered + " ";
}

void handOnTurn(GameState& game, platform::Console& console, platform::Questions& questions) {
  if (game.playerCount == 2) {
    advanceTurn(game);
    return;
  }
  const int holder = holderSlotFromTop(game);
  if (holder == 0) return;
  console.setTextColour(14);
  screen::writeCentered(console, handOnPrompt(game.playerCount, holder), 17);
  console.setTextColour(6);
  const platform::Question question = handOnQuestion(game, holder);
  questions.ask(question);
  for (;;) {
    const std::uint8_t key = console.readKey();
    if (question.keys.contains(key)) {
      // The accepted keys are just the digits of slots in play, so '3' (51) minus '0' (48) gives
      // slot 3 with no further range check.
      giveTurnTo(game, key - '0');
      return;
    }
  }
}

}  // namespace bravik::state
