/*
 * Works out the order and timing of a module's rows without producing sound. walkModule plays row
 * after row: runRow applies speed and tempo and collects a jump, the row's length is added to the
 * running tick and time, and advance picks the next place. It stops at a place met before, which
 * gives the loop, or at the row limit. The SongWalk methods then answer questions about length and
 * position from the stored rows.
 */
#include "music_tools/render_walk.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <tuple>

#include "music/module_format.h"
#include "music/player.h"
#include "platform/timer.h"

namespace bravik::music {
namespace {

// The first row tick: tickCountdown after startPlayer.
constexpr std::uint64_t firstRowTick = startSpeed;

// What decides how the song goes on: two visits with equal keys continue alike. The same row at
// another speed or tempo is a different place, so it does not end the walk.
struct Place {
  std::uint8_t position = 0;
  std::uint8_t row = 0;
  std::uint8_t speed = startSpeed;
  std::uint32_t divisor = playerDivisor;
  auto key() const { return std::tuple(position, row, speed, divisor); }
};

struct Jump {
  bool pending = false;
  std::uint8_t position = 0;
  std::uint8_t row = 0;
};

using TrackRows = std::array<std::optional<RowEvent>, layout::rowsPerTrack>;

// The module's rows as the sequencer finds them, each track decoded once.
class Rows {
 public:
  explicit Rows(std::span<const std::uint8_t> module) : module_(module) { indexTracks(module_, index_); }

  std::uint8_t songLength() const { return module_.songLength(); }
  const std::optional<RowEvent>& cell(std::uint8_t position, int channel, std::uint8_t row) {
    const std::uint16_t number = module_.patternTrack(module_.orderEntry(position), channel);
    const std::uint16_t start = number < index_.size() ? index_[number] : 0;
    // Decoded tracks are kept by start offset, with 0 standing for an empty one. The reference
    // handed out stays valid, as a std::map does not move its elements.
    auto [track, fresh] = decoded_.try_emplace(start);
    if (fresh) decode(start, track->second);
    return track->second[row];
  }

 private:
  void decode(std::uint16_t start, TrackRows& rows) const {
    if (start == 0) return;  // no such track: empty rows
    std::size_t at = start;
    for (int row = 0; row < layout::rowsPerTrack;) {
      const std::uint8_t b = module_.byte(at);
      if ((b & 0x80) != 0) {
        // A skip may run past the last row, which simply ends the track.
        row += skipRows(b);
        at += 1;
      } else {
        rows[static_cast<std::size_t>(row++)] = decodeEvent(b, module_.byte(at + 1), module_.byte(at + 2));
        at += 3;
      }
    }
  }

  ModuleView module_;
  TrackIndex index_{};
  std::map<std::uint16_t, TrackRows> decoded_;
};

// The row's effects that move the sequencer, in channel order: a later channel overrides.
Jump runRow(Rows& rows, Place& place) {
  Jump jump;
  for (int c = 0; c < layout::channelCount; ++c) {
    const std::optional<RowEvent>& cell = rows.cell(place.position, c, place.row);
    if (!cell) continue;
    const std::uint8_t p = cell->parameter;
    if (cell->effect == Effect::positionJump) jump = {true, p, 0};
    if (cell->effect == Effect::patternBreak)
      jump = {true, static_cast<std::uint8_t>(place.position + 1), static_cast<std::uint8_t>(p & 0x3F)};
    if (cell->effect == Effect::speedAndTempo) {
      if (p == 0) place.divisor = biosDivisor;
      else if (p <= maxSpeed) place.speed = p;
      else place.divisor = tempoDivisor(p);
    }
  }
  return jump;
}

void advance(const Rows& rows, Place& place, const Jump& jump) {
  if (jump.pending) {
    place.position = jump.position;
    place.row = jump.row;
  } else if (++place.row < layout::rowsPerTrack) {
    return;  // within a pattern the song length is not looked at
  } else {
    place.row = 0;
    ++place.position;
  }
  // Past the end the song restarts at its first row, even if a break named another: in a song of
  // 10 positions, a break at position 9 to row 16 leads to position 0, row 0.
  if (place.position >= rows.songLength()) place.position = place.row = 0;
}

}  // namespace

SongWalk walkModule(std::span<const std::uint8_t> module, std::size_t maxRows) {
  SongWalk walk;
  Rows rows(module);
  // Each place played, by the row it was played as: the first one met again is the loop.
  std::map<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t>, std::size_t> seen;
  Place place;
  std::uint64_t tick = firstRowTick;
  std::uint64_t time = firstRowTick * playerDivisor;
  for (;;) {
    // Stores the index the row is about to get; if the place is known, the entry found holds the
    // index of its first visit.
    const auto [found, fresh] = seen.emplace(place.key(), walk.rows.size());
    if (!fresh) {
      walk.loopIndex = found->second;
      break;
    }
    // Comes after the loop test, so a song that loops after exactly maxRows rows still counts as
    // repeating.
    if (walk.rows.size() == maxRows) {
      walk.repeats = false;
      break;
    }
    WalkRow row{place.position, place.row, 0, 0, tick, time};
    const Jump jump = runRow(rows, place);
    // Filled in after the effects have run, while tick and time above are those of the row's
    // start.
    row.speed = place.speed;
    row.divisor = place.divisor;
    walk.rows.push_back(row);
    tick += place.speed;
    time += std::uint64_t{place.speed} * place.divisor;
    advance(rows, place, jump);
  }
  walk.endTick = tick;
  walk.endTime = time;
  return walk;
}

std::uint64_t SongWalk::ticksFor(std::uint32_t loops) const {
  if (rows.empty()) return firstRowTick;
  const std::uint64_t looped = endTick - rows[loopIndex].tick;
  // With the end at tick 1000, the loop from 200 and three passes: 1000 + 2 * 800 = 2600. Zero
  // passes count as one.
  return endTick + (loops > 1 ? loops - 1 : 0) * looped;
}

std::uint64_t SongWalk::timeFor(std::uint32_t loops) const {
  if (rows.empty()) return firstRowTick * playerDivisor;
  const std::uint64_t looped = endTime - rows[loopIndex].time;
  return endTime + (loops > 1 ? loops - 1 : 0) * looped;
}

// Needs at least one row. Ticks past the end are folded into the loop: with the end at 1000 and
// the loop from 200, tick 1850 becomes 200 + 850 % 800 = 250.
const WalkRow& SongWalk::rowAt(std::uint64_t tick) const {
  const std::uint64_t loopStart = rows[loopIndex].tick;
  if (tick >= endTick && repeats && endTick > loopStart)
    tick = loopStart + (tick - endTick) % (endTick - loopStart);
  // Finds the first row that starts after the tick; the one before it is playing. Ticks ahead of
  // the first row give the first row.
  const auto after = std::upper_bound(rows.begin(), rows.end(), tick,
                                      [](std::uint64_t t, const WalkRow& r) { return t < r.tick; });
  return after == rows.begin() ? rows.front() : *(after - 1);
}

double SongWalk::seconds() const {
  if (rows.empty()) return 0;
  // Measured from the first row, so the ticks between startPlayer and that row are left out,
  // unlike in timeFor.
  return static_cast<double>(endTime - rows.front().time) / platform::pitClockHz;
}

double SongWalk::loopSeconds() const {
  if (rows.empty()) return 0;
  return static_cast<double>(endTime - rows[loopIndex].time) / platform::pitClockHz;
}

}  // namespace bravik::music
