// Repetition: how many different patterns and bars the loop plays, and how often the same bar
// comes back in an hour of play.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "check.h"

namespace bravik::tools::check {
namespace {

// A bar's cells, one number each (0 for an empty row), so that bars can be told apart.
using BarCells = std::vector<std::uint64_t>;

std::uint64_t cellKey(const music::SongCell& cell) {
  if (!cell) return 0;
  return 1ull << 40 | std::uint64_t{cell->note} << 32 | std::uint64_t{cell->octave} << 24 |
         std::uint64_t{cell->instrument} << 16 | std::uint64_t{static_cast<std::uint8_t>(cell->effect)} << 8 |
         cell->parameter;
}

struct Seen {
  Place first;
  std::size_t times = 0;
};

// The cells of a bar of one channel (or of all nine when channel is -1), row by row.
BarCells barCells(const Performance& p, const Place& at, std::size_t barRows, int channel) {
  BarCells cells;
  const music::SongPattern& pattern = p.song.patterns[at.pattern];
  for (std::size_t r = at.row; r < at.row + barRows && r < music::songRows; ++r)
    for (int c = channel < 0 ? 0 : channel; c < (channel < 0 ? channels : channel + 1); ++c)
      cells.push_back(cellKey(pattern.channels[static_cast<std::size_t>(c)][r]));
  return cells;
}

bool sounds(const BarCells& cells) {
  for (const std::uint64_t cell : cells)
    if (((cell >> 32) & 0xFF) != 0) return true;
  return false;
}

BarCount countOf(const Seen& seen, double loopSeconds) {
  return {seen.first, seen.times, loopSeconds > 0 ? static_cast<double>(seen.times) * 3600 / loopSeconds : 0};
}

BarCount mostOf(const std::map<BarCells, Seen>& bars, double loopSeconds) {
  const Seen* most = nullptr;
  for (const auto& [cells, seen] : bars)
    if (most == nullptr || seen.times > most->times ||
        (seen.times == most->times &&
         std::tie(seen.first.position, seen.first.row) < std::tie(most->first.position, most->first.row)))
      most = &seen;
  return most != nullptr ? countOf(*most, loopSeconds) : BarCount{};
}

}  // namespace

Repetition checkRepetition(const Performance& p, const Options& options) {
  Repetition out;
  out.patterns = p.song.patterns.size();
  out.loopSeconds = p.walk.loopSeconds();
  out.loopRows = p.walk.rows.size() - p.walk.loopIndex;
  std::set<std::size_t> played;
  for (const music::WalkRow& row : p.walk.rows) played.insert(p.song.order[row.position]);
  out.patternsPlayed = played.size();

  const auto barRows = static_cast<std::size_t>(options.rowsPerBeat * options.beatsPerBar);
  std::map<BarCells, Seen> bars;
  std::array<std::map<BarCells, Seen>, channels> channelBars;
  std::array<std::size_t, channels> channelPlays{};
  std::optional<BarCells> opening;
  // Round the loop from the row the seam goes back to, so that its opening bar comes first.
  const std::size_t start = std::max(p.seamTo, p.walk.loopIndex) - p.walk.loopIndex;
  for (std::size_t k = 0; k < out.loopRows; ++k) {
    const Place at = p.place(p.walk.loopIndex + (start + k) % out.loopRows);
    if (at.row % barRows != 0) continue;
    ++out.bars;
    BarCells all = barCells(p, at, barRows, -1);
    if (!opening) opening = all;
    auto [bar, fresh] = bars.try_emplace(std::move(all), Seen{at, 0});
    ++bar->second.times;
    for (int c = 0; c < channels; ++c) {
      BarCells own = barCells(p, at, barRows, c);
      if (!sounds(own)) continue;
      ++channelPlays[c];
      auto [seen, first] = channelBars[c].try_emplace(std::move(own), Seen{at, 0});
      ++seen->second.times;
    }
  }
  out.distinctBars = bars.size();
  if (opening) out.opening = countOf(bars.at(*opening), out.loopSeconds);
  out.most = mostOf(bars, out.loopSeconds);
  for (int c = 0; c < channels; ++c)
    out.channels.push_back({c, channelPlays[c], mostOf(channelBars[c], out.loopSeconds)});
  return out;
}

}  // namespace bravik::tools::check
