#pragma once
// The ten biggest single drinks ever recorded, best first, kept in HighScore.Lst: one record of
// 120 bytes (ten name fields of 1 length byte and 10 characters, then ten score bytes).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/files.h"
#include "state/game_state.h"

namespace bravik::state {

inline constexpr std::size_t highScoreRecordSize = 120;
inline constexpr std::size_t highScoreNameCapacity = 10;
inline constexpr char highScoreFileName[] = "HighScore.Lst";

struct HighScoreTable {
  std::array<std::string, 10> names;
  std::array<std::uint8_t, 10> scores{};
  bool operator==(const HighScoreTable&) const = default;
};

// Ten entries "None" with score 0.
HighScoreTable newHighScoreTable();
// The first record; nothing when fewer than 120 bytes are given. A name length above 10 takes
// the 10 stored characters.
std::optional<HighScoreTable> decodeHighScores(std::span<const std::uint8_t> bytes);
// The record as stored; the bytes after a name's characters are 0.
std::array<std::uint8_t, highScoreRecordSize> encodeHighScores(const HighScoreTable& table);

// Enters each of the four slots' highScore where it belongs: below equal scores, entry 10
// dropping out; a score of 0 never enters.
void mergeHighScores(HighScoreTable& table, const std::array<Player, 4>& players);

// Loads HighScore.Lst (creating it when it does not exist), merges the game's players and
// writes it back, replacing the file in one step, all under the file's lock. A file that cannot
// be locked, read or written stops the program with the run-time error; the previous list then
// stays as it was.
void updateHighScores(const GameState& game, HighScoreTable& table, platform::Files& files);

}  // namespace bravik::state
