#pragma once
// How long a song plays before it loops, found by walking its rows the way the sequencer does:
// speed and tempo changes, position jumps and pattern breaks.
#include <cstddef>

#include "music/song_data.h"

namespace bravik::music {

struct SongTiming {
  double secondsBeforeLoop = 0;  // from the first row until play reaches a row it has played
  std::size_t rowsBeforeLoop = 0;
  std::size_t ticksBeforeLoop = 0;
  std::size_t loopPosition = 0;  // where play goes on after that: song position and row
  std::size_t loopRow = 0;
};

SongTiming songTiming(const Song& song);

}  // namespace bravik::music
