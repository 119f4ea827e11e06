#include "state/scoreboard.h"

namespace bravik::state {

namespace {

// Panel positions from the board image: slot 2 is slot 1 moved 39 columns right, slots 3 and 4
// are slots 1 and 2 moved 11 rows down.
constexpr int panelColumnShift(int slot) { return (slot == 2 || slot == 4) ? 39 : 0; }
constexpr int panelRowShift(int slot) { return slot >= 3 ? 11 : 0; }

void writeAt(platform::Console& console, int column, int row, std::string_view text) {
  console.moveCursor(column, row);
  console.write(text);
}

void numberAt(platform::Console& console, int column, int row, long value) {
  console.moveCursor(column, row);
  console.writeNumber(value);
}

constexpr std::uint8_t meterColour = 4;
constexpr std::uint8_t meterCell = 177;  // medium shade of code page 437
constexpr std::uint8_t blinkingYellow = 142;

}  // namespace

std::uint16_t wholeBeers(std::uint16_t total, std::uint8_t sipsPerBeer) {
  if (sipsPerBeer == 0) return 0;
  return static_cast<std::uint16_t>(total / sipsPerBeer);
}

void computeMeters(GameState& game, const Settings& settings) {
  const unsigned limit = static_cast<unsigned>(settings.beerLimit) * settings.sipsPerBeer;
  for (Player& p : game.players) {
    if (limit == 0) {
      // Outside what the record is meant to hold: no limit to measure against, no meter.
      p.meterPercent = 0;
      p.meterLength = 0;
      continue;
    }
    // Kept on purpose: the percentage is stored in 8 bits; totals where it wraps are always
    // over the limit in whole beers, which fills the meter below.
    p.meterPercent = static_cast<std::uint8_t>(100u * p.total / limit);
    p.meterLength = static_cast<std::uint8_t>(p.meterPercent / 5);
    if (wholeBeers(p.total, settings.sipsPerBeer) > settings.beerLimit) p.meterLength = 20;
    if (p.meterLength > 20) p.meterLength = 20;
  }
}

void drawNames(const GameState& game, platform::Console& console) {
  for (int n = 1; n <= 4; ++n) {
    const Player& p = game.slot(n);
    const bool shown = n <= 2 || (!p.name.empty() && game.playerCount >= n);
    if (shown) writeAt(console, 11 + panelColumnShift(n), 4 + panelRowShift(n), p.name);
  }
}

void drawTurnName(GameState& game, platform::Console& console) {
  for (;;) {
    console.setTextColour(blinkingYellow);
    for (int n = 1; n <= 4; ++n) {
      if (game.slot(n).name == game.turnName) {
        writeAt(console, 11 + panelColumnShift(n), 4 + panelRowShift(n), game.turnName);
        console.setTextColour(14);
        return;
      }
    }
    game.turnName = game.slot(1).name;
  }
}

void drawPanels(const GameState& game, platform::Console& console) {
  console.setTextColour(1);
  for (int n = 1; n <= 4; ++n) {
    const Player& p = game.slot(n);
    if (p.name.empty()) continue;
    const int column = 24 + panelColumnShift(n);
    const int row = 6 + panelRowShift(n);
    numberAt(console, column, row, p.thisRound);
    numberAt(console, column, row + 1, p.highScore);
    numberAt(console, p.total >= 100 ? column - 1 : column, row + 2, p.total);
    for (int i = 1; i <= p.meterLength; ++i) {
      console.moveCursor(10 + panelColumnShift(n) + i, 11 + panelRowShift(n));
      console.setTextColour(meterColour);
      console.write(std::string(1, static_cast<char>(meterCell)));
    }
    console.setTextColour(1);
  }
}

}  // namespace bravik::state
