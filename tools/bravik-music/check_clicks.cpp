// Key-on clicks. The player restarts a note with a key-off and a key-on in one tick, as the
// card did: the chip starts the new note's waveform from phase 0, so a note that starts while
// the channel's previous note is still loud makes a step in the waveform, heard as a click.
#include <algorithm>
#include <cmath>
#include <map>

#include "check.h"
#include "check_signal.h"

namespace bravik::tools::check {
namespace {

constexpr std::uint64_t window = 149;  // 3 ms of chip samples
constexpr double steeper = 4;          // a step this many times the waveform's own steepest
constexpr double smallestStep = 32;    // sample units: about -60 dBFS, inaudible below
constexpr double burstRatio = 4;       // 6 dB more energy above 8 kHz than either side
constexpr double quietestBurst = -70;  // dBFS of the high band

// The largest difference between two neighbouring samples of x[from, to): how steep the
// waveform itself gets (its steepest, so that a bright wave's own edges are no click).
double largestStep(const std::vector<std::int16_t>& x, std::uint64_t from, std::uint64_t to) {
  double step = 0;
  for (std::uint64_t i = std::max<std::uint64_t>(from, 1); i < std::min<std::uint64_t>(to, x.size()); ++i)
    step = std::max(step, std::abs(static_cast<double>(x[i]) - x[i - 1]));
  return step;
}

double energy(const std::vector<std::int16_t>& x, std::uint64_t from, std::uint64_t to) {
  double sum = 0;
  for (std::uint64_t i = from; i < std::min<std::uint64_t>(to, x.size()); ++i)
    sum += static_cast<double>(x[i]) * x[i];
  return sum;
}

// Running sums of the energy above 8 kHz, so that any stretch's energy is one subtraction.
class HighEnergy {
 public:
  explicit HighEnergy(const std::vector<std::int16_t>& x) : sum_(x.size() + 1, 0.0) {
    const std::vector<float> high = highPass(x, 8000, chipRate);
    for (std::size_t i = 0; i < high.size(); ++i) sum_[i + 1] = sum_[i] + static_cast<double>(high[i]) * high[i];
  }
  double over(std::uint64_t from, std::uint64_t to) const {
    to = std::min<std::uint64_t>(to, sum_.size() - 1);
    from = std::min(from, to);
    return sum_[to] - sum_[from];
  }
  double mean(std::uint64_t from, std::uint64_t to) const {
    return to > from ? over(from, to) / static_cast<double>(to - from) : 0;
  }

 private:
  std::vector<double> sum_;
};

ChannelClicks channelClicks(const Performance& p, int c) {
  ChannelClicks out;
  out.channel = c;
  const std::vector<std::int16_t>& x = p.solo[c];
  const HighEnergy high(x);
  std::map<int, std::size_t> instruments;
  double previousDb = 0, atNoteStarts = 0;
  std::uint64_t counted = 0;  // the high band is summed once where two windows overlap
  for (const NoteStart& note : p.notes) {
    const Tick& tick = p.ticks[note.tick];
    // Once through, and the notes that start the loop again after its last row.
    const bool restarts = !tick.firstPass && tick.row == p.seamTo && p.seamSample == p.loopEnd;
    if (note.channel != c || !(tick.firstPass || restarts)) continue;
    ++out.notes;
    out.pitched = out.pitched || note.pitched;
    if (tick.row)
      if (const music::SongCell& cell = p.cell(*tick.row, c); cell && cell->instrument)
        ++instruments[cell->instrument];
    const std::uint64_t before = note.firstWrite > window ? note.firstWrite - window : 0;
    const std::uint64_t start = note.keyOn, after = note.keyOn + 5;
    const double step = largestStep(x, note.firstWrite, after);
    const double own = std::max(largestStep(x, before, note.firstWrite), largestStep(x, after, after + window));
    if (step > steeper * own && step >= smallestStep) {
      ++out.clicks;
      if (tick.row) out.where.push_back(p.place(*tick.row));
      const double now = energy(x, after, after + window);
      previousDb += energyDb(now > 0 ? energy(x, before, note.firstWrite) / now : 0);
    }
    const double burst = high.mean(start, start + window);
    if (burst > burstRatio *
                    std::max(high.mean(before, note.firstWrite), high.mean(start + window, start + 2 * window)) &&
        dbfs(std::sqrt(burst)) > quietestBurst)
      ++out.bursts;
    if (tick.firstPass) {
      const std::uint64_t from = std::max(start, counted);
      atNoteStarts += high.over(from, std::max(from, start + window));
      counted = std::max(counted, start + window);
    }
  }
  const double total = high.over(0, p.loopEnd);
  out.highShare = total > 0 ? atNoteStarts / total : 0;
  out.previousDb = out.clicks ? previousDb / static_cast<double>(out.clicks) : 0;
  if (!instruments.empty()) {
    const auto most = std::max_element(instruments.begin(), instruments.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    out.instrument = p.song.instruments[most->first - 1u].name;
  }
  return out;
}

}  // namespace

std::vector<ChannelClicks> checkClicks(const Performance& p) {
  std::vector<ChannelClicks> out;
  for (int c = 0; c < channels; ++c) out.push_back(channelClicks(p, c));
  return out;
}

}  // namespace bravik::tools::check
