// The settings record of bravik.cfg: decoding any bytes, the record written back, the drink
// meter and the whole-beer count with whatever the file holds (0 in a divisor included), and
// the bravik-cfg assignments on the text that follows the record.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "state/game_state.h"
#include "state/scoreboard.h"
#include "state/settings.h"
#include "state/settings_text.h"

using namespace bravik;

// The input is one settings record followed by free bytes, which supply the players' totals and
// one assignment text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = state::decodeSettings(std::span(data, size));
  // Checked both ways: 281 bytes must decode, 280 must give nothing.
  fuzz::require(decoded.has_value() == (size >= state::settingsRecordSize),
                "a record decodes exactly when 281 bytes are there");
  // Shorter input has to stop here, since the subtraction that sizes rest below would wrap around.
  if (!decoded) return 0;
  const state::Settings& s = *decoded;
  fuzz::require(s.creditName.size() <= state::creditNameCapacity, "creditName fits its area");
  fuzz::require(s.songFile.size() <= state::songFileCapacity, "songFile fits its area");
  const auto record = state::encodeSettings(s);
  // Settings are compared, not raw bytes, so input bytes that decoding ignores may differ in the
  // record.
  fuzz::require(state::decodeSettings(record) == s, "the record reads back as written");

  FuzzedDataProvider rest(data + state::settingsRecordSize, size - state::settingsRecordSize);
  state::GameState game;
  // ConsumeIntegral takes from the end of the data and gives 0 once it runs out, so the assignment
  // text starts right after the record.
  for (auto& p : game.players) p.total = rest.ConsumeIntegral<std::uint16_t>();
  state::computeMeters(game, s);
  for (const auto& p : game.players) {
    fuzz::require(p.meterLength <= 20, "a meter has 20 cells");
    (void)state::wholeBeers(p.total, s.sipsPerBeer);
  }

  // The assignment works on a copy, so s stays as the reference for a refused one.
  state::Settings edited = s;
  const std::string assignment = rest.ConsumeRemainingBytesAsString();
  const auto refusal = state::assignSettingsField(edited, assignment);
  if (refusal) fuzz::require(edited == s, "a refused assignment changes nothing");
  fuzz::require(edited.creditName.size() <= state::creditNameCapacity,
                "an assignment keeps creditName in its area");
  fuzz::require(edited.songFile.size() <= state::songFileCapacity, "an assignment keeps songFile in its area");
  // Holds after a refused assignment as well as an accepted one.
  fuzz::require(state::decodeSettings(state::encodeSettings(edited)) == edited, "an edited record reads back");
  (void)state::describeSettings(edited);
  return 0;
}
