#include "state/high_scores.h"

#include <algorithm>

#include "platform/byte_reader.h"
#include "platform/exit.h"

namespace bravik::state {

HighScoreTable newHighScoreTable() {
  HighScoreTable table;
  table.names.fill("None");
  return table;
}

std::optional<HighScoreTable> decodeHighScores(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < highScoreRecordSize) return std::nullopt;
  platform::ByteReader reader(bytes.first(highScoreRecordSize));
  HighScoreTable table;
  for (std::string& name : table.names) {
    const std::size_t length = std::min<std::size_t>(reader.u8(), highScoreNameCapacity);
    const auto area = reader.bytes(highScoreNameCapacity);
    if (area.size() == highScoreNameCapacity)
      name.assign(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(length));
  }
  for (std::uint8_t& score : table.scores) score = reader.u8();
  if (reader.failed()) return std::nullopt;
  return table;
}

std::array<std::uint8_t, highScoreRecordSize> encodeHighScores(const HighScoreTable& table) {
  std::array<std::uint8_t, highScoreRecordSize> record{};
  std::size_t at = 0;
  for (const std::string& name : table.names) {
    const std::size_t length = std::min(name.size(), highScoreNameCapacity);
    record[at] = static_cast<std::uint8_t>(length);
    std::copy_n(name.begin(), length, record.begin() + static_cast<std::ptrdiff_t>(at + 1));
    at += 1 + highScoreNameCapacity;
  }
  std::copy(table.scores.begin(), table.scores.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
  return record;
}

void mergeHighScores(HighScoreTable& table, const std::array<Player, 4>& players) {
  for (const Player& p : players) {
    // A list stored in another order is merged as it stands: the first lower entry is
    // replaced, without sorting first.
    const auto k = static_cast<std::size_t>(
        std::find_if(table.scores.begin(), table.scores.end(), [&](std::uint8_t s) { return s < p.highScore; }) -
        table.scores.begin());
    if (k == table.scores.size()) continue;
    for (std::size_t i = table.scores.size() - 1; i > k; --i) {
      table.scores[i] = table.scores[i - 1];
      table.names[i] = table.names[i - 1];
    }
    table.scores[k] = p.highScore;
    table.names[k] = p.name;
  }
}

namespace {

void writeTable(const HighScoreTable& table, platform::Files& files) {
  const auto record = encodeHighScores(table);
  const int error = files.replace(highScoreFileName, record);
  if (error != 0) platform::runtimeError(error, "writing", highScoreFileName);
}

HighScoreTable loadTable(platform::Files& files) {
  for (int attempt = 0;; ++attempt) {
    platform::FileRead file = files.read(highScoreFileName, platform::OpenMode::readWrite, highScoreRecordSize);
    if (!file.opened) {
      // Only a list that does not exist yet is created. Any other failed open (no access, for
      // example) stops the program instead of overwriting a list that may still be there.
      const bool missing =
          file.error == platform::dosError::fileNotFound || file.error == platform::dosError::pathNotFound;
      if (!missing || attempt > 0) platform::runtimeError(file.error, "opening", highScoreFileName);
      writeTable(newHighScoreTable(), files);
      continue;
    }
    if (file.error != 0) platform::runtimeError(file.error, "reading", highScoreFileName);
    auto table = decodeHighScores(file.bytes);
    if (!table) platform::runtimeError(platform::dosError::readPastEnd, "reading", highScoreFileName);
    return *table;
  }
}

}  // namespace

void updateHighScores(const GameState& game, HighScoreTable& table, platform::Files& files) {
  // Read, merge and write back under the lock: of two games ending at once in one folder, the
  // second merges into the list the first wrote instead of writing over it.
  const platform::FileLock lock(files, highScoreFileName);
  if (lock.error() != 0) platform::runtimeError(lock.error(), "locking", highScoreFileName);
  table = loadTable(files);
  mergeHighScores(table, game.players);
  writeTable(table, files);
}

}  // namespace bravik::state
