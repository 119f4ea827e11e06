// The sound as a whole: peak, RMS, clipping, DC, silence, energy by band (and which channels
// put theirs below what small speakers play), and the loop seam.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "check.h"
#include "check_signal.h"
#include "platform/timer.h"

namespace bravik::tools::check {
namespace {

// Measures the recorded samples themselves: how loud the mix is, how its energy is spread, and how
// evenly the loop's end meets the row it returns to. checkLevel reads only the first pass, of the
// mix and then of each channel alone, so music heard again on a repeat adds nothing to its
// figures. checkSeam compares level and tempo on both sides of the return, and also measures the
// loop's ordinary bar lines, which Seam::jump uses as its yardstick.
constexpr double silentBelow = -60;  // dBFS over a second
constexpr double seamSeconds = 0.3;
constexpr double seamLevelJump = 6;  // dB
constexpr double seamTempoJump = 1.1;

// loopEnd is limited to the samples there are, because first() must not ask for more than the span
// holds.
std::span<const std::int16_t> firstPass(const Performance& p, const std::vector<std::int16_t>& x) {
  return std::span<const std::int16_t>(x).first(std::min<std::size_t>(p.loopEnd, x.size()));
}

double rms(std::span<const std::int16_t> x) {
  double sum = 0;
  for (const std::int16_t v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// Shares of the energy below, between and above the band edges.
Bands bandsOf(std::span<const std::int16_t> x) {
  Bands bands;
  const std::vector<double> power = powerSpectrum(x);
  double total = 0;
  // Bin 0 is the constant offset, which checkLevel reports as DC, so it is kept out of the shares.
  for (std::size_t k = 1; k < power.size(); ++k) {
    const double hz = static_cast<double>(k) * chipRate / spectrumSize;
    // The index is the number of edges at or below hz, so a frequency exactly on an edge goes to
    // the band above it.
    const auto band = static_cast<std::size_t>(std::upper_bound(Bands::edges.begin(), Bands::edges.end(), hz) -
                                               Bands::edges.begin());
    bands.share[band] += power[k];
    total += power[k];
  }
  if (total > 0)
    for (double& s : bands.share) s /= total;
  return bands;
}

ChannelLow channelLow(const Performance& p, int c) {
  ChannelLow low;
  low.channel = c;
  const auto x = firstPass(p, p.solo[c]);
  low.rmsDb = dbfs(rms(x));
  double all = 0, below = 0;
  const std::vector<float> bass = lowPass(x, 120, chipRate);
  for (std::size_t i = 0; i < x.size(); ++i) {
    all += static_cast<double>(x[i]) * x[i];
    below += static_cast<double>(bass[i]) * bass[i];
  }
  low.below120 = all > 0 ? std::min(1.0, below / all) : 0;
  for (const NoteStart& note : p.notes) {
    if (note.channel != c || !p.ticks[note.tick].firstPass) continue;
    ++low.notes;
    if (!note.pitched) continue;
    const ChannelTick& ch = p.ticks[note.tick].channel[c];
    const int midi = chipPitch(ch.fNumber, ch.block).midi;
    // 0 marks "no note yet" in lowestNote and highestNote, so a note of 0 must not enter the
    // range.
    if (midi == 0) continue;
    low.lowestNote = low.lowestNote ? std::min(low.lowestNote, midi) : midi;
    low.highestNote = std::max(low.highestNote, midi);
  }
  return low;
}

// The level 0.3 s either side of a sample.
std::pair<double, double> levelsAround(std::span<const std::int16_t> mix, std::uint64_t at) {
  const auto span = static_cast<std::size_t>(seamSeconds * chipRate);
  // An offset past the end is pulled back to it, and each window shrinks where fewer samples
  // remain. An empty one has an RMS of 0, which dbfs turns into its floor of -120.
  const std::size_t end = std::min<std::size_t>(at, mix.size());
  return {dbfs(rms(mix.subspan(end - std::min(end, span), std::min(end, span)))),
          dbfs(rms(mix.subspan(end, std::min(span, mix.size() - end))))};
}

// The median change of level across the bar lines of the loop, the seam's own left out.
double typicalBarLine(const Performance& p, const Options& options) {
  const auto barRows = static_cast<std::size_t>(options.rowsPerBeat * options.beatsPerBar);
  std::vector<double> changes;
  for (std::size_t i = p.walk.loopIndex; i < p.walk.rows.size(); ++i) {
    if (i == p.seamTo || p.place(i).row % barRows != 0) continue;
    const auto [before, after] = levelsAround(p.recording.mix, p.recording.tickSamples[p.walk.rows[i].tick - 1]);
    changes.push_back(after - before);
  }
  if (changes.empty()) return 0;
  std::sort(changes.begin(), changes.end());
  // Of 5 sorted changes this takes the middle one; of 4 it takes index 2, the upper of the middle
  // two.
  return changes[changes.size() / 2];
}

// A row of 0.125 s with 4 rows to a beat gives 60 / 0.5 = 120 BPM.
double rowBpm(const music::WalkRow& row, const Options& options) {
  const double rowSeconds = static_cast<double>(row.speed) * row.divisor / platform::pitClockHz;
  return 60.0 / (rowSeconds * options.rowsPerBeat);
}

}  // namespace

bool Seam::jump() const {
  if (!loops) return false;
  const double tempo = bpmBefore > 0 && bpmAfter > 0 ? std::max(bpmBefore / bpmAfter, bpmAfter / bpmBefore) : 1;
  // A rise of 8 dB where bar lines usually rise by 3 leaves 5 and is no jump; where they usually
  // stay level it is one. Going from 120 to 140 BPM, or back, is a ratio of 1.17 and a jump.
  return std::abs(levelAfter - levelBefore - barLineChange) > seamLevelJump || tempo > seamTempoJump;
}

Level checkLevel(const Performance& p) {
  Level level;
  const auto x = firstPass(p, p.recording.mix);
  double sum = 0;
  int peak = 0;
  for (const std::int16_t v : x) {
    sum += v;
    peak = std::max(peak, std::abs(int{v}));
    level.clipped += v == 32767 || v == -32768;
  }
  level.peakDb = dbfs(peak);
  level.rmsDb = dbfs(rms(x));
  level.dcShare = x.empty() ? 0 : sum / static_cast<double>(x.size()) / fullScale;
  const auto second = static_cast<std::size_t>(chipRate);
  // Only whole seconds are measured, so a remainder shorter than that appears in neither the list
  // nor the silent seconds.
  for (std::size_t at = 0; at + second <= x.size(); at += second) {
    level.perSecond.push_back(dbfs(rms(x.subspan(at, second))));
    level.silentSeconds += level.perSecond.back() < silentBelow;
  }
  level.bands = bandsOf(x);
  for (int c = 0; c < channels; ++c) level.channels.push_back(channelLow(p, c));
  return level;
}

Seam checkSeam(const Performance& p, const Options& options) {
  Seam seam;
  seam.loops = p.walk.repeats && !p.walk.rows.empty();
  // Without a loop nothing further is filled in; Seam::jump and seamSection both test this flag
  // before they read the rest.
  if (!seam.loops) return seam;
  seam.from = p.place(p.seamFrom);
  seam.to = p.place(p.seamTo);
  std::tie(seam.levelBefore, seam.levelAfter) = levelsAround(p.recording.mix, p.seamSample);
  seam.barLineChange = typicalBarLine(p, options);
  seam.bpmBefore = rowBpm(p.walk.rows[p.seamFrom], options);
  seam.bpmAfter = rowBpm(p.walk.rows[p.seamTo], options);
  return seam;
}

}  // namespace bravik::tools::check
