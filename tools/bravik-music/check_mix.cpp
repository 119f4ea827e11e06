// The mix as a listener hears it: how loud the loop is, where it falls silent, how much of it
// is bright, and whether each channel is heard in it.
#include <algorithm>
#include <cmath>

#include "check.h"
#include "check_signal.h"
#include "music_tools/loudness.h"

namespace bravik::tools::check {
namespace {

// Both sides count: a loop passes from -25.5 to -24.5 LUFS.
constexpr double targetLufs = -25, lufsTolerance = 0.5;
constexpr double silenceSeconds = 0.25, silenceStep = 0.01, silentDb = -60;
constexpr double brightHz = 2000, brightShare = 0.05;
constexpr double audibleDb = -60;   // a channel alone above it sounds
constexpr double idleShare = 0.25;  // a channel that sounds less of the loop is idle
constexpr double hiddenDb = -12;    // a channel this far under the mix while it sounds is hardly heard
constexpr double drumsUnderLeadDb = -6;

// Names the song row that is playing at a sample, for the reports.
std::string where(const Performance& p, std::uint64_t sample) {
  const Tick& tick = p.ticks[tickAt(p, sample)];
  if (!tick.row) return "before the first row";
  const Place at = p.place(*tick.row);
  return "pattern " + std::to_string(at.pattern) + " row " + std::to_string(at.row) + " (position " +
         std::to_string(at.position) + ")";
}

Measure loudness(const Performance& p) {
  Measure m{"loudness", true, false, {}, {}};
  // The span starts at the loop, so an intro doesn't affect the figure, and it ends at the
  // recording's end should that come before loopEnd.
  const std::uint64_t from = loopStart(p), to = std::min<std::uint64_t>(p.loopEnd, p.recording.mix.size());
  const auto loop = std::span<const std::int16_t>(p.recording.mix).subspan(from, to - from);
  const double lufs = music::integratedLoudness(loop, chipRate);
  m.fault = std::abs(lufs - targetLufs) > lufsTolerance;
  m.figure = format("%.1f LUFS over the loop (ITU-R BS.1770-4); wants %.1f within %.1f LU", lufs, targetLufs,
                    lufsTolerance);
  return m;
}

// Stretches of the loop in which every 250 ms window is under -60 dBFS (the seam included).
Measure silences(const Performance& p) {
  Measure m{"silence", true, false, {}, {}};
  const auto& mix = p.recording.mix;
  // sums[i] holds the energy of the samples before i, so a window's energy is one subtraction
  // however long the window is.
  std::vector<double> sums(mix.size() + 1, 0.0);
  for (std::size_t i = 0; i < mix.size(); ++i) sums[i + 1] = sums[i] + static_cast<double>(mix[i]) * mix[i];
  const auto window = static_cast<std::uint64_t>(silenceSeconds * chipRate);
  // The windows start 10 ms apart and overlap, so a silence is found wherever it begins, to within
  // one step.
  const auto step = static_cast<std::uint64_t>(silenceStep * chipRate);
  std::size_t count = 0;
  double longest = 0;
  std::optional<std::uint64_t> start;
  // Needs start to be set, and clears it so that the next quiet window opens a new stretch.
  auto close = [&](std::uint64_t end) {
    const double seconds = static_cast<double>(end - *start) / chipRate;
    longest = std::max(longest, seconds);
    ++count;
    m.details.push_back(where(p, *start) + format(": %.2f s under -60 dBFS", seconds));
    start.reset();
  };
  std::uint64_t at = loopStart(p);
  // Only the window's start must lie inside the loop. Its end may pass loopEnd into the recorded
  // repeat, which is how a silence across the seam is caught.
  for (; at < p.loopEnd && at + window <= mix.size(); at += step) {
    const double rms = std::sqrt((sums[at + window] - sums[at]) / static_cast<double>(window));
    if (dbfs(rms) < silentDb) {
      if (!start) start = at;
    } else if (start) {
      // The last quiet window began one step ago and the stretch lasts to that window's end. Quiet
      // windows at 0, 10 and 20 ms close at 30 - 10 + 250 = 270 ms.
      close(at - step + window);
    }
  }
  // The loop has already moved one step past the last window tested, so the same formula holds for
  // a silence that is still open.
  if (start) close(at - step + window);
  m.fault = count != 0;
  m.figure = std::to_string(count) + " stretches of 250 ms or more under -60 dBFS inside the loop" +
             (count ? format(", the longest %.2f s", longest) : "") + "; wants none";
  return m;
}

Measure bright(const Level& level) {
  Measure m{"brightness", false, false, {}, {}};
  double share = 0;
  // share[b + 1] is taken as the band that begins at edges[b]. A band that begins below 2000 Hz is
  // left out whole, even if it reaches above.
  for (std::size_t b = 0; b < Bands::edges.size(); ++b)
    if (Bands::edges[b] >= brightHz) share += level.bands.share[b + 1];
  m.fault = share < brightShare;
  m.figure = format("%.1f%% of the energy above 2 kHz; wants %.0f%% or more", 100 * share, 100 * brightShare);
  return m;
}

struct Presence {
  double share = 0;   // of the first pass that the channel sounds
  double level = 0;   // dB against the mix while it sounds
  double energy = 0;  // the channel's own, while it sounds
};

// Weights each tick by its length in samples, so ticks of unequal length count by the time they
// last.
Presence presence(const Performance& p, int c) {
  double own = 0, mix = 0, sounding = 0, total = 0;
  for (const Tick& tick : p.ticks) {
    if (!tick.firstPass) continue;
    const auto length = static_cast<double>(tick.end - tick.start);
    total += length;
    const ChannelTick& ch = tick.channel[c];
    // Skipping the tick here leaves its mix energy out as well, so the level compares channel and
    // mix over the same ticks and rests don't lower it.
    if (dbfs(ch.rms) <= audibleDb) continue;
    sounding += length;
    own += ch.rms * ch.rms * length;
    mix += tick.mixRms * tick.mixRms * length;
  }
  // A channel that never sounds gets share 0 and -120 dB, so balance() reports it as both idle and
  // hardly heard.
  return {total > 0 ? sounding / total : 0, mix > 0 ? energyDb(own / mix) : -120,
          sounding > 0 ? own / sounding : 0};
}

Measure balance(const Performance& p, const Heard& heard) {
  Measure m{"channel levels", false, false, {}, {}};
  std::size_t idle = 0, hidden = 0;
  // The energy of the loudest channel of each kind, not a sum, so adding more quiet drums doesn't
  // make up for a weak one.
  double lead = 0, drums = 0;
  for (int c = 0; c < channels; ++c) {
    if (heard.notes[c].empty()) continue;
    const Presence x = presence(p, c);
    const bool isIdle = x.share < idleShare, isHidden = x.level < hiddenDb;
    idle += isIdle;
    hidden += isHidden;
    (heard.drum[c] ? drums : lead) = std::max(heard.drum[c] ? drums : lead, x.energy);
    m.details.push_back(
        "ch " + std::to_string(c) +
        format(" sounds %.0f%% of the time, %+.1f dB against the mix while it does", 100 * x.share, x.level) +
        (isIdle ? ": idle" : "") + (isHidden ? ": hardly heard" : ""));
  }
  // Without a drum or a pitched channel to compare, the difference is 0 dB, which can't fail the
  // drum test.
  const double drumsDb = lead > 0 && drums > 0 ? energyDb(drums / lead) : 0;
  const bool quietDrums = drums > 0 && drumsDb < drumsUnderLeadDb;
  m.fault = idle != 0 || hidden != 0 || quietDrums;
  m.figure =
      std::to_string(idle) + " channels idle (sounding under 25% of the time), " + std::to_string(hidden) +
      " more than 12 dB under the mix while they sound" +
      (drums > 0
           ? format("; the loudest drum %+.1f dB against the loudest pitched channel (wants -6 or more)", drumsDb)
           : "");
  return m;
}

}  // namespace

std::uint64_t loopStart(const Performance& p) {
  if (p.walk.rows.empty()) return 0;
  // The walk counts ticks from 1 while tickSamples is indexed from 0, hence the - 1.
  return p.recording.tickSamples[p.walk.rows[p.walk.loopIndex].tick - 1];
}

std::size_t tickAt(const Performance& p, std::uint64_t sample) {
  // Finds the first tick that starts after the sample and steps back one, so the ticks must be in
  // order of start. With starts 0, 100 and 200, sample 100 gives tick 1; a sample before the first
  // tick gives 0.
  const auto after = std::upper_bound(p.ticks.begin(), p.ticks.end(), sample,
                                      [](std::uint64_t s, const Tick& t) { return s < t.start; });
  return after == p.ticks.begin() ? 0 : static_cast<std::size_t>(after - p.ticks.begin() - 1);
}

// The first two measures read the mixed recording, brightness reads the band shares in level, and
// the balance reads the levels stored in each tick, so p must be fully performed before this is
// called.
std::vector<Measure> checkMix(const Performance& p, const Level& level, const Heard& heard) {
  return {loudness(p), silences(p), bright(level), balance(p, heard)};
}

}  // namespace bravik::tools::check
