#include "music/song_timing.h"

#include <set>
#include <tuple>

namespace bravik::music {

namespace {

constexpr double pitHz = 1193182.0;
constexpr unsigned startDivisor = 23863;  // 50 Hz, set by startPlayer

struct Place {
  std::size_t position = 0;
  std::size_t row = 0;
  unsigned speed = 6;
  unsigned divisor = startDivisor;
  auto key() const { return std::tuple(position, row, speed, divisor); }
};

// The row's effects that move the sequencer, in channel order: the later channel wins.
struct RowJump {
  bool pending = false;
  std::size_t position = 0;
  std::size_t row = 0;
};

RowJump runRow(const Song& song, Place& place) {
  RowJump jump;
  const SongPattern& pattern = song.patterns[song.order[place.position]];
  for (const SongTrack& track : pattern.channels) {
    const SongCell& cell = track[place.row];
    if (!cell) continue;
    const unsigned p = cell->parameter;
    if (cell->effect == 5) jump = {true, p, 0};
    if (cell->effect == 6) jump = {true, place.position + 1, p & 0x3Fu};
    if (cell->effect == 7 && p == 0) place.divisor = 0xFFFF;
    if (cell->effect == 7 && p >= 1 && p <= 31) place.speed = p;
    if (cell->effect == 7 && p >= 32) place.divisor = 1193180 / p;
  }
  return jump;
}

void advance(const Song& song, Place& place, const RowJump& jump) {
  const std::size_t length = song.order.size();
  if (jump.pending) {
    place.position = jump.position;
    place.row = jump.row;
  } else if (++place.row < songRows) {
    return;
  } else {
    place.row = 0;
    ++place.position;
  }
  if (place.position >= length) place = {0, 0, place.speed, place.divisor};
}

}  // namespace

SongTiming songTiming(const Song& song) {
  SongTiming timing;
  if (song.order.empty() || song.patterns.empty()) return timing;
  std::set<std::tuple<std::size_t, std::size_t, unsigned, unsigned>> seen;
  Place place;
  // A row's effects set the speed and rate it plays at, so the place after them decides all
  // that follows: the first place seen twice is where the song loops.
  for (;;) {
    if (song.order[place.position] >= song.patterns.size()) break;
    const Place before = place;
    const RowJump jump = runRow(song, place);
    if (!seen.insert(place.key()).second) {
      place = before;
      break;
    }
    timing.secondsBeforeLoop += place.speed * place.divisor / pitHz;
    timing.ticksBeforeLoop += place.speed;
    ++timing.rowsBeforeLoop;
    advance(song, place, jump);
  }
  timing.loopPosition = place.position;
  timing.loopRow = place.row;
  return timing;
}

}  // namespace bravik::music
