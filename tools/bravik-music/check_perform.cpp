// The performance the checker measures: the song played once through and two seconds into its
// next time round, tick by tick, with each channel's pitch, level and note starts.
#include <cmath>

#include "check.h"
#include "music/opl2_output.h"
#include "music_tools/render.h"

namespace bravik::tools::check {
namespace {

constexpr std::uint64_t secondsAfterLoop = 2;
constexpr int onPitchCents = 5;

// The channel whose registers a write sets, or -1 (timers, depth bits, waveform select).
int channelOf(std::uint8_t reg) {
  if (reg >= 0xA0 && reg <= 0xC8 && (reg & 0x0F) <= 8) return reg & 0x0F;
  const int group = reg & 0xE0;
  if (group != 0x20 && group != 0x40 && group != 0x60 && group != 0x80 && group != 0xE0) return -1;
  const int offset = reg & 0x1F;
  for (int c = 0; c < channels; ++c)
    if (offset == music::operatorOffset[c] || offset == music::operatorOffset[c] + 3) return c;
  return -1;
}

// Noise (the most feedback, or much feedback on a modulator eight or more times the carrier's
// frequency) or a thump (a note slid on its first row by an instrument whose carrier does not
// hold) has no pitch to clash with.
bool pitchedNote(const music::Song& song, const music::SongEvent& e) {
  const auto& r = song.instruments[e.instrument - 1u].registers;
  const int feedback = (r[10] >> 1) & 7;
  if (feedback == 7 || (feedback == 6 && (r[0] & 0x0F) >= 8)) return false;
  const bool slid =
      (e.effect == music::Effect::slideDown || e.effect == music::Effect::slideUp) && e.parameter != 0;
  return !(slid && (r[5] & 0x20) == 0);
}

bool startsNote(const music::SongCell& cell) {
  return cell && cell->note != 0 && cell->instrument != 0 && cell->effect != music::Effect::tonePortamento;
}

bool glides(const music::SongCell& cell) {
  return cell && (cell->effect == music::Effect::slideUp || cell->effect == music::Effect::slideDown ||
                  cell->effect == music::Effect::tonePortamento);
}

double rms(const std::vector<std::int16_t>& x, std::uint64_t from, std::uint64_t to) {
  to = std::min<std::uint64_t>(to, x.size());
  if (from >= to) return 0;
  double sum = 0;
  for (std::uint64_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

void makeTicks(Performance& p) {
  const auto& samples = p.recording.tickSamples;
  const std::uint64_t total = p.recording.mix.size();
  for (std::size_t t = 0; t < samples.size(); ++t) {
    Tick tick;
    tick.start = samples[t];
    tick.end = t + 1 < samples.size() ? samples[t + 1] : total;
    const std::uint64_t number = t + 1;
    if (!p.walk.rows.empty() && number >= p.walk.rows.front().tick)
      tick.row = static_cast<std::size_t>(&p.walk.rowAt(number) - p.walk.rows.data());
    tick.firstPass = number < p.walk.endTick;
    tick.mixRms = rms(p.recording.mix, tick.start, tick.end);
    p.ticks.push_back(tick);
  }
}

// Pitch and note starts from the registers, note kinds and glides from the song's cells.
void followRegisters(Performance& p) {
  std::array<std::uint8_t, 256> regs{};
  std::array<bool, channels> pitched{};
  std::array<std::uint64_t, channels> firstWrite{};
  std::array<std::uint64_t, channels> firstWriteTick{};
  std::size_t next = 0;
  const auto& writes = p.recording.writes;
  for (std::size_t t = 0; t < p.ticks.size(); ++t) {
    Tick& tick = p.ticks[t];
    for (; next < writes.size() && writes[next].tick <= t + 1; ++next) {
      const music::RecordedWrite& w = writes[next];
      const int c = channelOf(w.reg);
      if (c >= 0 && firstWriteTick[c] != w.tick) {
        firstWriteTick[c] = w.tick;
        firstWrite[c] = w.sample;
      }
      if (c >= 0 && (w.reg & 0xF0) == 0xB0 && (w.value & 0x20) != 0 && (regs[w.reg] & 0x20) == 0 && w.tick != 0) {
        const music::SongCell& cell = tick.row ? p.cell(*tick.row, c) : music::SongCell{};
        if (startsNote(cell)) pitched[c] = pitchedNote(p.song, *cell);
        p.notes.push_back({c, t, firstWrite[c], w.sample, pitched[c]});
      }
      regs[w.reg] = w.value;
    }
    for (int c = 0; c < channels; ++c) {
      ChannelTick& ch = tick.channel[c];
      ch.fNumber = static_cast<std::uint16_t>(regs[0xA0 + c] | ((regs[0xB0 + c] & 3) << 8));
      ch.block = static_cast<std::uint8_t>((regs[0xB0 + c] >> 2) & 7);
      ch.pitched = pitched[c] && ch.fNumber != 0;
      // A slide or portamento glides while the pitch moves or rests between two notes.
      const ChannelTick* before = t > 0 ? &p.ticks[t - 1].channel[c] : nullptr;
      const bool moved = before == nullptr || before->fNumber != ch.fNumber || before->block != ch.block;
      ch.glide = tick.row && glides(p.cell(*tick.row, c)) &&
                 (moved || std::abs(chipPitch(ch.fNumber, ch.block).cents) > onPitchCents);
    }
  }
}

bool follows(const music::WalkRow& row, const music::WalkRow& next) {
  return next.row == 0 ? row.row == music::songRows - 1 && next.position == row.position + 1
                       : next.position == row.position && next.row == row.row + 1;
}

bool goesBack(const music::WalkRow& row, const music::WalkRow& next) {
  return next.position < row.position || (next.position == row.position && next.row <= row.row);
}

// The last jump back of the walk, the one from its last row to the row it repeats from
// included: where a listener hears the song go round.
void findSeam(Performance& p) {
  const auto& rows = p.walk.rows;
  if (rows.empty()) return;
  p.seamFrom = rows.size() - 1;
  p.seamTo = p.walk.loopIndex;
  for (std::size_t i = 0; i + 1 < rows.size(); ++i)
    if (!follows(rows[i], rows[i + 1]) && goesBack(rows[i], rows[i + 1])) {
      p.seamFrom = i;
      p.seamTo = i + 1;
    }
  const music::WalkRow& last = rows.back();
  if (!follows(last, rows[p.walk.loopIndex]) && goesBack(last, rows[p.walk.loopIndex])) {
    p.seamFrom = rows.size() - 1;
    p.seamTo = p.walk.loopIndex;
  }
  const bool wraps = p.seamFrom == rows.size() - 1;
  p.seamSample = wraps ? p.loopEnd : p.recording.tickSamples[rows[p.seamTo].tick - 1];
}

void measureChannels(Performance& p) {
  for (int c = 0; c < channels; ++c) {
    p.solo[c] = music::soloChannel(p.recording, c);
    for (Tick& tick : p.ticks) tick.channel[c].rms = rms(p.solo[c], tick.start, tick.end);
  }
}

}  // namespace

std::size_t Performance::firstPlay(std::size_t walkRow) const {
  const music::WalkRow& r = walk.rows[walkRow];
  for (std::size_t i = 0; i < walk.rows.size(); ++i)
    if (walk.rows[i].position == r.position && walk.rows[i].row == r.row) return i;
  return walkRow;
}

Place Performance::place(std::size_t walkRow) const {
  const music::WalkRow& r = walk.rows[walkRow];
  return {r.position, song.order[r.position], r.row};
}

const music::SongCell& Performance::cell(std::size_t walkRow, int channel) const {
  const Place at = place(walkRow);
  return song.patterns[at.pattern].channels[static_cast<std::size_t>(channel)][at.row];
}

Performance perform(const music::Song& song, const std::vector<std::uint8_t>& module) {
  Performance p{song, music::walkModule(module), {}, {}, {}, {}};
  p.loopEnd = music::chipSamplesUntil(p.walk.timeFor(1));
  p.recording = music::recordModule(module, p.loopEnd + secondsAfterLoop * static_cast<std::uint64_t>(chipRate));
  makeTicks(p);
  findSeam(p);
  followRegisters(p);
  measureChannels(p);
  return p;
}

}  // namespace bravik::tools::check
