// Groove: whether the drums ever play a different bar, and whether the tunes and the bass
// vary their rhythms and play off the beat.
#include <algorithm>
#include <map>
#include <set>

#include "check.h"

namespace bravik::tools::check {
namespace {

// The test is strictly greater, so a bar heard in 4 of 8 played bars passes and one heard in 5 of
// 8 fails.
constexpr double drumBarShare = 0.5;
// A run that reaches this length fails, so three equal bars in a row still pass.
constexpr std::size_t differentWithin = 4;  // bars
constexpr std::size_t drumBarsAtLeast = 4;  // fewer, and a channel is an accent, not a groove
// A channel with notes in 16 bars needs 4 different rhythms: 3 is below 0.25 * 16 and is flagged.
constexpr double rhythmsPerBar = 0.25;
constexpr std::size_t rhythmBarsAtLeast = 8;
constexpr double syncopatedShare = 0.05;

// A drum row as a listener tells it from another: the note, the instrument and the volume.
std::uint64_t drumKey(const music::SongCell& cell) {
  // Zero is kept for "no drum starts here". A real hit has a nonzero note in the upper bits, so
  // its key can't be zero, and sounds() relies on that.
  if (!cell || !cell->note || !cell->instrument) return 0;
  // 255 marks a hit without a volume command, so the same drum with and without a set volume of 40
  // makes two different bars.
  const int volume = cell->effect == music::Effect::setVolume ? cell->parameter : 255;
  return std::uint64_t{cell->note} << 24 | std::uint64_t{cell->octave} << 16 |
         std::uint64_t{cell->instrument} << 8 | static_cast<std::uint64_t>(volume);
}

// The loop's bars, as walk indices of their first rows, from the row the seam goes back to.
std::vector<std::size_t> loopBars(const Performance& p, std::size_t barRows) {
  std::vector<std::size_t> out;
  const std::size_t rows = p.walk.rows.size() - p.walk.loopIndex;
  // A seam target before the loop is moved up to the loop's first row. With loopIndex 16, 64 loop
  // rows and seamTo 48, start is 32: the walk visits 48 to 79, then 16 to 47.
  const std::size_t start = std::max(p.seamTo, p.walk.loopIndex) - p.walk.loopIndex;
  for (std::size_t k = 0; k < rows; ++k) {
    const std::size_t i = p.walk.loopIndex + (start + k) % rows;
    // Bars are anchored to pattern rows, not to the distance walked. With 16-row bars only pattern
    // rows 0, 16, 32 and so on open one, so a jump that lands on row 8 opens none until row 16.
    // barRows must not be zero.
    if (p.place(i).row % barRows == 0) out.push_back(i);
  }
  return out;
}

// Reads the rows as written in the pattern, not as walked, so a bar that a jump cuts short is
// still compared whole. A bar that would pass the pattern's end comes out shorter.
std::vector<std::uint64_t> drumBar(const Performance& p, std::size_t first, std::size_t barRows, int c) {
  std::vector<std::uint64_t> bar;
  const Place at = p.place(first);
  const music::SongTrack& track = p.song.patterns[at.pattern].channels[static_cast<std::size_t>(c)];
  for (std::size_t r = at.row; r < at.row + barRows && r < music::songRows; ++r) bar.push_back(drumKey(track[r]));
  return bar;
}

bool sounds(const std::vector<std::uint64_t>& bar) {
  return std::any_of(bar.begin(), bar.end(), [](std::uint64_t k) { return k != 0; });
}

// Turns each drum channel's bars into key vectors, which compare by content, and applies two tests
// to them: how common the commonest bar is, and how long one bar repeats without a change.
Measure drumBars(const Performance& p, const Heard& heard, const std::vector<std::size_t>& bars,
                 std::size_t barRows) {
  Measure m{"drum bars", true, false, {}, {}};
  std::size_t failing = 0, drums = 0;
  for (int c = 0; c < channels; ++c) {
    if (!heard.drum[c]) continue;
    ++drums;
    std::vector<std::vector<std::uint64_t>> seq;
    std::map<std::vector<std::uint64_t>, std::pair<std::size_t, std::size_t>> counts;  // times, first bar
    std::size_t played = 0;
    for (std::size_t b = 0; b < bars.size(); ++b) {
      // Silent bars go into seq too, so that seq stays parallel to bars and a rest breaks a run,
      // but they are left out of played and counts.
      seq.push_back(drumBar(p, bars[b], barRows, c));
      if (!sounds(seq.back())) continue;
      ++played;
      // The bar number is stored only when this content is first met; later plays raise the count
      // alone.
      counts.try_emplace(seq.back(), 0, b).first->second.first++;
    }
    if (played == 0) continue;
    // On equal counts the bar met first wins. Without the second condition the reported place
    // would depend on how the map sorts the contents.
    const auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
      return a.second.first < b.second.first ||
             (a.second.first == b.second.first && a.second.second > b.second.second);
    });
    // The longest run of one bar round the loop (it goes on past the seam).
    std::size_t run = 0, longest = 0;
    // Two turns let a run cross the seam: with 8 bars and the same one at 6, 7, 0 and 1, the run
    // reaches 4 at k = 9. Stopping at seq.size() keeps a loop of one repeated bar from counting
    // longer than the loop itself.
    for (std::size_t k = 0; k < 2 * seq.size() && longest < seq.size(); ++k) {
      const auto& bar = seq[k % seq.size()];
      // A silent bar sets the run to 0 and a changed bar starts it at 1. The k > 0 test keeps k -
      // 1 from wrapping round.
      run = sounds(bar) && k > 0 && bar == seq[(k - 1) % seq.size()] ? run + 1 : sounds(bar) ? 1 : 0;
      longest = std::max(longest, run);
    }
    const double share = static_cast<double>(most->second.first) / static_cast<double>(played);
    // Only the share test needs the minimum. A run can't be longer than the number of bars played,
    // so reaching four implies it anyway.
    const bool tooCommon = played >= drumBarsAtLeast && share > drumBarShare;
    const bool unchanging = longest >= differentWithin;
    failing += tooCommon || unchanging;
    const Place at = p.place(bars[most->second.second]);
    m.details.push_back(
        "ch " + std::to_string(c) + " plays in " + std::to_string(played) +
        " bars; its most played bar (pattern " + std::to_string(at.pattern) + " row " + std::to_string(at.row) +
        ") in " + std::to_string(most->second.first) +
        format(" (%.0f%%); the same bar %.0f times in a row at most", 100 * share, static_cast<double>(longest)) +
        (tooCommon ? ": one bar in more than half" : "") + (unchanging ? ": no different bar within four" : ""));
  }
  m.fault = failing != 0;
  m.figure = std::to_string(failing) + " of " + std::to_string(drums) +
             " drum channels play one bar in more than half their bars or the same bar four times running; "
             "wants none";
  return m;
}

// Reduces each pitched channel's bars to bit masks of note starts and counts the different masks;
// pitch, instrument and volume play no part. The odd-row share is pooled over the channels, so one
// lively channel can carry the others.
Measure rhythms(const Performance& p, const Heard& heard, const std::vector<std::size_t>& bars,
                std::size_t barRows) {
  Measure m{"rhythm", false, false, {}, {}};
  std::map<std::size_t, std::size_t> barOf;  // walk row -> bar number
  for (std::size_t b = 0; b < bars.size(); ++b)
    for (std::size_t i = bars[b]; i < p.walk.rows.size() && i < bars[b] + barRows; ++i) barOf.try_emplace(i, b);
  std::size_t onsets = 0, odd = 0, plain = 0;
  for (int c = 0; c < channels; ++c) {
    if (heard.drum[c] || heard.notes[c].empty()) continue;
    std::map<std::size_t, std::uint64_t> masks;  // bar -> the rows of it with a note
    std::size_t own = 0, ownOdd = 0;
    for (const HeardNote& n : heard.notes[c]) {
      const auto& row = p.ticks[n.tick].row;
      const auto bar = barOf.find(*row);
      // Notes outside the collected bars, such as those of an intro before the loop, count neither
      // as rhythm nor as onsets.
      if (bar == barOf.end()) continue;
      const std::size_t r = p.place(*row).row % barRows;
      // Notes on rows 0 and 6 of a bar give the mask 1 + 64 = 65. A bar without notes gets no
      // entry, so it isn't a rhythm of its own.
      masks[bar->second] |= std::uint64_t{1} << (r % 64);
      ++own;
      ownOdd += r % 2;
    }
    if (masks.empty()) continue;
    std::set<std::uint64_t> different;
    for (const auto& [bar, mask] : masks) different.insert(mask);
    const bool isPlain = masks.size() >= rhythmBarsAtLeast &&
                         static_cast<double>(different.size()) < rhythmsPerBar * static_cast<double>(masks.size());
    plain += isPlain;
    onsets += own;
    odd += ownOdd;
    m.details.push_back("ch " + std::to_string(c) + " " + std::to_string(different.size()) + " rhythms in " +
                        std::to_string(masks.size()) + " bars" +
                        format(", %.0f%% of its notes on odd rows",
                               own ? 100.0 * static_cast<double>(ownOdd) / static_cast<double>(own) : 0) +
                        (isPlain ? ": few rhythms" : ""));
  }
  const double share = onsets ? static_cast<double>(odd) / static_cast<double>(onsets) : 0;
  // With no pitched onsets the share is 0, so the onset test keeps a drums-only loop from failing
  // as unsyncopated.
  m.fault = plain != 0 || (onsets != 0 && share < syncopatedShare);
  m.figure = std::to_string(plain) +
             " pitched channels with fewer different rhythms than a quarter of their bars" +
             format("; %.0f%% of the pitched notes on odd rows (wants %.0f%% or more)", 100 * share,
                    100 * syncopatedShare);
  return m;
}

}  // namespace

// The bar list is built once and shared, so both measures number the bars alike. At 4 rows per
// beat and 4 beats per bar, barRows is 16.
std::vector<Measure> checkGroove(const Performance& p, const Heard& heard, const Options& options) {
  const auto barRows = static_cast<std::size_t>(options.rowsPerBeat * options.beatsPerBar);
  const std::vector<std::size_t> bars = loopBars(p, barRows);
  return {drumBars(p, heard, bars, barRows), rhythms(p, heard, bars, barRows)};
}

}  // namespace bravik::tools::check
