/*
 * Plays a song's rows without sound to find when each one starts and where the song begins to
 * repeat. walkSong runs a row's sequencer effects, records the row, adds its length and moves on,
 * until a place comes up again or maxRows is reached. Times are sums of ticks times timer divisor,
 * kept as integers until the seconds methods divide by the clock rate.
 */
#include "music/render_walk.h"

#include <map>
#include <tuple>

#include "platform/timer.h"

namespace bravik::music {
namespace {

struct Place {
  std::uint8_t position = 0;
  std::uint8_t row = 0;
  std::uint8_t speed = 6;
  std::uint32_t divisor = startDivisor;
  // Speed and divisor belong to the key because the same row at another tempo is not yet a repeat.
  auto key() const { return std::tuple(position, row, speed, divisor); }
};

struct Jump {
  bool pending = false;
  std::uint8_t position = 0;
  std::uint8_t row = 0;
};

// The row's effects that move the sequencer, in channel order: a later channel overrides.
Jump runRow(const Song& song, Place& place) {
  Jump jump;
  const std::size_t order = place.position < song.order.size() ? song.order[place.position] : 0;
  // An order entry without a pattern plays as empty rows, which still take time.
  if (order >= song.patterns.size()) return jump;
  for (const SongTrack& track : song.patterns[order].channels) {
    const SongCell& cell = track[place.row];
    if (!cell) continue;
    const std::uint8_t p = cell->parameter;
    if (cell->effect == 5) jump = {true, p, 0};
    // Replaces an earlier channel's jump whole: at position 2, a jump to 10 followed by a break to
    // row 8 goes to position 3, row 8.
    if (cell->effect == 6)
      jump = {true, static_cast<std::uint8_t>(place.position + 1), static_cast<std::uint8_t>(p & 0x3F)};
    if (cell->effect == 7) {
      // Zero is tested first, as it would otherwise pass the next test and set a speed of 0.
      if (p == 0) place.divisor = 0xFFFF;
      else if (p <= 31) place.speed = p;
      else place.divisor = 1193180u / p;
    }
  }
  return jump;
}

void advance(const Song& song, Place& place, const Jump& jump) {
  if (jump.pending) {
    place.position = jump.position;
    place.row = jump.row;
  } else if (++place.row < songRows) {
    return;  // within a pattern the song length is not looked at
  } else {
    place.row = 0;
    ++place.position;
  }
  // The row is dropped too: a break to row 16 from the last position restarts at row 0.
  if (place.position >= song.order.size()) place.position = place.row = 0;
}

}  // namespace

SongWalk walkSong(const Song& song, std::size_t maxRows) {
  SongWalk walk;
  // Each place played, by the row it was played as: the first one met again is the loop.
  std::map<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t>, std::size_t> seen;
  Place place;
  std::uint64_t tick = firstRowTick;
  std::uint64_t time = std::uint64_t{firstRowTick} * startDivisor;
  while (!song.order.empty()) {
    // The key is taken before the row's effects run. If row 0 changes the speed from 6 to 3, the
    // second pass starts with a new key, and the loop is found only at the third.
    const auto [found, fresh] = seen.emplace(place.key(), walk.rows.size());
    if (!fresh) {
      walk.loopIndex = found->second;
      break;
    }
    if (walk.rows.size() == maxRows) {
      walk.repeats = false;
      break;
    }
    WalkRow row{place.position, place.row, 0, 0, tick, time};
    const Jump jump = runRow(song, place);
    // Read after runRow, since a tempo effect already counts for its own row.
    row.speed = place.speed;
    row.divisor = place.divisor;
    walk.rows.push_back(row);
    tick += place.speed;
    time += std::uint64_t{place.speed} * place.divisor;
    advance(song, place, jump);
  }
  walk.endTick = tick;
  walk.endTime = time;
  return walk;
}

std::uint64_t SongWalk::ticksFor(std::uint32_t loops) const {
  if (rows.empty()) return firstRowTick;
  const std::uint64_t looped = endTick - rows[loopIndex].tick;
  // Zero and one loop both give the single walk. With endTick 400 and a loop starting at tick 100,
  // three loops give 400 + 2 * 300 = 1000.
  return endTick + (loops > 1 ? loops - 1 : 0) * looped;
}

std::uint64_t SongWalk::timeFor(std::uint32_t loops) const {
  if (rows.empty()) return std::uint64_t{firstRowTick} * startDivisor;
  const std::uint64_t looped = endTime - rows[loopIndex].time;
  return endTime + (loops > 1 ? loops - 1 : 0) * looped;
}

double SongWalk::seconds() const {
  if (rows.empty()) return 0;
  // Measured from the first row, so the lead-in before it is left out.
  return static_cast<double>(endTime - rows.front().time) / platform::pitClockHz;
}

double SongWalk::loopSeconds() const {
  if (rows.empty()) return 0;
  return static_cast<double>(endTime - rows[loopIndex].time) / platform::pitClockHz;
}

}  // namespace bravik::music
