// Harmony: pitched channels that sound a minor second (or ninth), a major seventh or a
// tritone against each other, and pitches left between two notes.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "check.h"
#include "check_signal.h"
#include "music/opl2_output.h"

namespace bravik::tools::check {
namespace {

constexpr int offPitchCents = 15;
constexpr double quietestHeard = -70;  // dBFS: below it a channel is not heard at all

bool clashes(int interval) {
  const int rest = interval % 12;
  return rest == 1 || rest == 6 || rest == 11;
}

// The channels heard in a chord during a tick: pitched, and not far below the mix.
std::vector<int> heard(const Tick& tick, const Options& options) {
  std::vector<int> out;
  const double mix = dbfs(tick.mixRms);
  for (int c = 0; c < channels; ++c) {
    const ChannelTick& ch = tick.channel[c];
    const double level = dbfs(ch.rms);
    if (ch.pitched && level > quietestHeard && level >= mix - options.mixRange) out.push_back(c);
  }
  return out;
}

struct RowFindings {
  std::vector<Clash> clashes;
  bool plain = false;  // a clash with no gliding channel in it
  void add(const Clash& clash, bool gliding) {
    addClash(clashes, clash);
    plain = plain || !gliding;
  }
};

// The pitched channels heard off the scale (not while they glide), by channel.
std::array<std::optional<Pitch>, channels> offScale(const Tick& tick, const Options& options) {
  std::array<std::optional<Pitch>, channels> out;
  for (const int c : heard(tick, options)) {
    const ChannelTick& ch = tick.channel[c];
    const Pitch pitch = chipPitch(ch.fNumber, ch.block);
    if (!ch.glide && std::abs(pitch.cents) > offPitchCents) out[c] = pitch;
  }
  return out;
}

void findClashes(const Tick& tick, const Options& options, RowFindings& row) {
  const std::vector<int> sounding = heard(tick, options);
  for (std::size_t i = 0; i < sounding.size(); ++i)
    for (std::size_t j = i + 1; j < sounding.size(); ++j) {
      const ChannelTick& a = tick.channel[sounding[i]];
      const ChannelTick& b = tick.channel[sounding[j]];
      const int na = chipPitch(a.fNumber, a.block).midi, nb = chipPitch(b.fNumber, b.block).midi;
      const int interval = std::abs(na - nb);
      if (!clashes(interval)) continue;
      row.add({sounding[i], sounding[j], na, nb, interval}, a.glide || b.glide);
    }
}

}  // namespace

void addClash(std::vector<Clash>& clashes, const Clash& clash) {
  const auto same = [&](const Clash& c) {
    return std::tie(c.low, c.high, c.lowNote, c.highNote) ==
           std::tie(clash.low, clash.high, clash.lowNote, clash.highNote);
  };
  if (std::find_if(clashes.begin(), clashes.end(), same) == clashes.end()) clashes.push_back(clash);
}

Pitch chipPitch(std::uint16_t fNumber, std::uint8_t block) {
  if (fNumber == 0) return {};
  // The player's own note table is the scale: C of block 4 is C-4.
  const double octaves = std::log2(fNumber / static_cast<double>(music::fNumberTable[0])) + block;
  const int guess = 12 + static_cast<int>(std::lround(12 * octaves));
  Pitch best{guess, 100000};
  for (int midi = guess - 1; midi <= guess + 1; ++midi) {
    const int n = ((midi % 12) + 12) % 12;
    const int b = midi / 12 - 1;
    const double cents = 1200 * (std::log2(static_cast<double>(fNumber)) + block -
                                 std::log2(static_cast<double>(music::fNumberTable[n])) - b);
    if (std::abs(cents) < std::abs(best.cents)) best = {midi, static_cast<int>(std::lround(cents))};
  }
  return best;
}

std::string midiName(int midi) {
  static constexpr const char* names[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  if (midi < 12 || midi >= 12 * 9) return "???";
  return std::string(names[midi % 12]) + std::to_string(midi / 12 - 1);
}

std::size_t Harmony::unmarkedStrong() const {
  return static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const ClashRow& r) { return r.strong && !r.meant && !r.glide; }));
}

Harmony checkHarmony(const Performance& p, const Options& options) {
  Harmony h;
  std::map<std::size_t, RowFindings> byWalkRow;
  std::map<std::tuple<std::size_t, std::size_t, int>, OffPitch> offPitch;
  std::array<std::optional<Pitch>, channels> atSeam;
  for (const Tick& tick : p.ticks) {
    if (!tick.row || !tick.firstPass) continue;
    findClashes(tick, options, byWalkRow[*tick.row]);
    const Place at = p.place(*tick.row);
    const auto off = offScale(tick, options);
    for (int c = 0; c < channels; ++c)
      if (off[c])
        offPitch.try_emplace({at.pattern, at.row, c}, OffPitch{at, c, off[c]->midi, off[c]->cents, false});
    if (tick.end == p.seamSample) atSeam = off;
  }
  // Still off the scale in the last tick before the jump back: it sounds into the loop seam.
  if (!p.walk.rows.empty()) {
    const Place end = p.place(p.seamFrom);
    for (auto& [key, off] : offPitch)
      off.intoSeam = atSeam[off.channel] && off.place.pattern == end.pattern && off.place.row == end.row;
  }
  for (const auto& [key, off] : offPitch) h.offPitch.push_back(off);

  std::map<std::pair<std::size_t, std::size_t>, ClashRow> byPatternRow;
  h.rowsPlayed = p.walk.rows.size();
  for (const auto& [walkRow, found] : byWalkRow) {
    if (found.clashes.empty()) continue;
    const Place at = p.place(walkRow);
    const bool strong = at.row % static_cast<std::size_t>(options.rowsPerBeat) == 0;
    ++h.clashRowsPlayed;
    h.strongClashRowsPlayed += strong;
    auto [row, fresh] = byPatternRow.try_emplace({at.pattern, at.row});
    ClashRow& r = row->second;
    if (fresh) {
      r.place = at;
      r.strong = strong;
      r.meant = p.song.patterns[at.pattern].meant[at.row];
      r.glide = true;
    }
    r.positions.push_back(at.position);
    r.glide = r.glide && !found.plain;
    for (const Clash& c : found.clashes) addClash(r.clashes, c);
  }
  for (auto& [key, row] : byPatternRow) h.rows.push_back(std::move(row));
  return h;
}

}  // namespace bravik::tools::check
