// The whole player (sequencer plus emulator) rendering a shipped song, against the emulator
// alone replaying the same register stream at the same samples: the player's overhead, which
// should stay under 5%. Both are timed in the same run, alternately, on one core; the figures
// come from the fastest run of each, which a busy machine disturbs least.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "card/card.h"
#include "card/sound_clock.h"
#include "music_tools/render.h"

namespace {

using bravik::card::SoundClock;

constexpr std::uint64_t renderSeconds = 20;
constexpr std::size_t chunk = 1024;  // what an audio callback asks for, about

std::vector<std::uint8_t> shippedSong() {
  std::ifstream in(std::string(BRAVIK_DATA_DIR) + "/nosober.amd", std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Write {
  std::uint64_t sample;
  std::uint8_t reg, value;
};

// Records each write with the sample it was made before.
struct Recorder : bravik::card::WriteObserver {
  void registerWritten(std::uint8_t reg, std::uint8_t value) override {
    writes.push_back({clock == nullptr ? 0 : clock->samplePosition(), reg, value});
  }
  const SoundClock* clock = nullptr;
  std::vector<Write> writes;
};

std::uint64_t renderPlayer(const std::vector<std::uint8_t>& song, std::vector<std::int16_t>& out,
                           Recorder* recorder) {
  bravik::music::ModuleRenderer renderer(song, recorder);
  if (recorder != nullptr) recorder->clock = &renderer.clock();
  for (std::size_t at = 0; at < out.size(); at += chunk)
    renderer.render(std::span<std::int16_t>(out).subspan(at, std::min(chunk, out.size() - at)));
  return renderer.clock().ticks();
}

void renderChipAlone(const std::vector<Write>& writes, std::vector<std::int16_t>& out) {
  bravik::card::Card card;
  std::size_t next = 0;
  for (std::size_t at = 0; at < out.size();) {
    while (next < writes.size() && writes[next].sample <= at) {
      card.write(writes[next].reg, writes[next].value);
      ++next;
    }
    std::size_t n = std::min(chunk - at % chunk, out.size() - at);
    if (next < writes.size()) n = std::min<std::size_t>(n, writes[next].sample - at);
    card.render(std::span<std::int16_t>(out).subspan(at, n));
    at += n;
  }
}

void BM_PlayerOverhead(benchmark::State& state) {
  const auto song = shippedSong();
  if (song.empty()) {
    state.SkipWithError("nosober.amd not built (build the bravik_data target)");
    return;
  }
  std::vector<std::int16_t> withPlayer(renderSeconds * SoundClock::sampleRate);
  std::vector<std::int16_t> alone(withPlayer.size());
  Recorder recorder;
  renderPlayer(song, alone, &recorder);
  using Clock = std::chrono::steady_clock;
  std::vector<double> playerSeconds, chipSeconds;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(renderPlayer(song, withPlayer, nullptr));
    const auto t1 = Clock::now();
    renderChipAlone(recorder.writes, alone);
    benchmark::DoNotOptimize(alone.data());
    const auto t2 = Clock::now();
    playerSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
    chipSeconds.push_back(std::chrono::duration<double>(t2 - t1).count());
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  if (withPlayer != alone) state.SkipWithError("the replayed stream did not give the same samples");
  const double player = *std::min_element(playerSeconds.begin(), playerSeconds.end());
  const double chip = *std::min_element(chipSeconds.begin(), chipSeconds.end());
  state.counters["player_x_realtime"] = renderSeconds / player;
  state.counters["chip_x_realtime"] = renderSeconds / chip;
  state.counters["overhead_pct"] = (player - chip) / chip * 100.0;
  state.counters["writes"] = static_cast<double>(recorder.writes.size());
}
BENCHMARK(BM_PlayerOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
