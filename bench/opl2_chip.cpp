// The OPL2 model alone: samples per second on one core for nine busy channels, also given as
// a multiple of real time (49716 samples a second). The register stream starts a new note on
// every channel every 120 ms with instruments that use feedback, both connections, all four
// waveforms, tremolo and vibrato, much as a busy song does; the second run releases each note
// after 30 ms, so that operators fall silent between notes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "busy_stream.h"
#include "opl2/chip.h"
#include "opl2/write_queue.h"

namespace {

using bravik::bench::busyStream;
using bravik::bench::TimedWrite;
using bravik::opl2::Chip;
using bravik::opl2::WriteQueue;

void BM_Opl2NineBusyChannels(benchmark::State& state) {
  const std::uint64_t seconds = 10;
  const std::uint64_t samples = seconds * Chip::sampleRate;
  const std::vector<TimedWrite> stream = busyStream(samples, static_cast<std::uint64_t>(state.range(0)));
  std::vector<std::int16_t> out(samples);
  std::int64_t total = 0;
  for (auto _ : state) {
    Chip chip;
    WriteQueue queue;
    for (const TimedWrite& w : stream) queue.pushAt(w.sample, w.reg, w.value);
    queue.render(chip, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    total += static_cast<std::int64_t>(samples);
  }
  state.counters["samples_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(total) / Chip::sampleRate, benchmark::Counter::kIsRate);
}
// Argument: samples from each note's start to its key-off (0: never released).
BENCHMARK(BM_Opl2NineBusyChannels)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1500);

}  // namespace

BENCHMARK_MAIN();
