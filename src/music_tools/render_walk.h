#pragma once
// The rows a song plays, in order, with the tick and the time at which each one starts, found
// by walking the song the way the sequencer does (speed and tempo changes, position jumps,
// pattern breaks) until it comes back to a row it has played in the same speed and tempo: from
// there on the song repeats itself. The renderers use it to know where a song loops.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bravik::music {

struct WalkRow {
  std::uint8_t position = 0;
  std::uint8_t row = 0;
  std::uint8_t speed = 0;     // ticks the row lasts
  std::uint32_t divisor = 0;  // timer divisor during the row
  std::uint64_t tick = 0;     // its row tick, counted from 1 at startPlayer
  std::uint64_t time = 0;     // when that tick comes, in timer counts after startPlayer
};

struct SongWalk {
  std::vector<WalkRow> rows;  // every row played before the song repeats
  std::size_t loopIndex = 0;  // the row of rows at which play goes on after the last one
  std::uint64_t endTick = 0;  // the row tick at which it does so
  std::uint64_t endTime = 0;  // and its time, in timer counts
  bool repeats = true;        // false: the walk gave up before the song repeated

  // Ticks and timer counts from startPlayer until the song has played `loops` times (at
  // least once): the first time through, then the looped part again and again.
  std::uint64_t ticksFor(std::uint32_t loops) const;
  std::uint64_t timeFor(std::uint32_t loops) const;
  // The row sounding once `tick` ticks have run (the first row before its row tick), the
  // looped part repeated without end.
  const WalkRow& rowAt(std::uint64_t tick) const;
  // Seconds from the first row to the repeat, and of the part that repeats.
  double seconds() const;
  double loopSeconds() const;
};

// Walks a module that has passed the load check (moduleProblem), reading it as the player does:
// a track that no record carries is 64 empty rows. At most maxRows rows are walked (a song
// that has not repeated by then is reported as such).
SongWalk walkModule(std::span<const std::uint8_t> module, std::size_t maxRows = 1u << 20);

}  // namespace bravik::music
