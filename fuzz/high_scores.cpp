// The high-score record: decoding any 120 bytes, the merge of four players (names and scores
// from the rest of the input) and the write-back. Every entry after the merge is an old entry
// or a player's; a sorted list stays sorted; the file written reads back as the table.
#include "state/high_scores.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "fuzz_support.h"
#include "platform/exit.h"
#include "scripted/memory_files.h"

using namespace bravik;

namespace {

bool sorted(const state::HighScoreTable& t) {
  return std::is_sorted(t.scores.begin(), t.scores.end(), std::greater<>());
}

bool containsEntry(const state::HighScoreTable& t, const std::string& name, std::uint8_t score) {
  for (std::size_t i = 0; i < 10; ++i)
    if (t.names[i] == name && t.scores[i] == score) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = state::decodeHighScores(std::span(data, size));
  fuzz::require(decoded.has_value() == (size >= state::highScoreRecordSize),
                "a record decodes exactly when 120 bytes are there");
  if (!decoded) return 0;
  const state::HighScoreTable before = *decoded;
  for (const auto& name : before.names)
    fuzz::require(name.size() <= state::highScoreNameCapacity, "a name fits its field");
  fuzz::require(state::decodeHighScores(state::encodeHighScores(before)) == before, "the record reads back");

  FuzzedDataProvider rest(data + state::highScoreRecordSize, size - state::highScoreRecordSize);
  state::GameState game;
  for (auto& p : game.players) {
    p.name = rest.ConsumeRandomLengthString(state::nameCapacity);
    p.highScore = rest.ConsumeIntegral<std::uint8_t>();
  }

  state::HighScoreTable merged = before;
  state::mergeHighScores(merged, game.players);
  for (std::size_t i = 0; i < 10; ++i) {
    bool fromPlayer = false;
    for (const auto& p : game.players)
      fromPlayer |= (p.highScore > 0 && merged.names[i] == p.name && merged.scores[i] == p.highScore);
    fuzz::require(fromPlayer || containsEntry(before, merged.names[i], merged.scores[i]),
                  "every entry is an old one or a player's");
  }
  if (sorted(before)) fuzz::require(sorted(merged), "a sorted list stays sorted");

  // The same through the file, as the end of the game does it.
  scripted::MemoryFiles files;
  files.files[state::highScoreFileName].assign(data, data + size);
  state::HighScoreTable table;
  try {
    state::updateHighScores(game, table, files);
  } catch (const platform::ProgramExit&) {
    fuzz::require(false, "a whole record in memory never gives a run-time error");
  }
  fuzz::require(table == merged, "the file's merge is the table's merge");
  const auto& written = files.files[state::highScoreFileName];
  fuzz::require(written.size() == state::highScoreRecordSize, "the file is written back as one record");
  fuzz::require(state::decodeHighScores(written) == merged, "the file holds the merged list");
  return 0;
}
