// The OPL2 model alone: samples per second on one core for nine busy channels, also given as
// a multiple of real time (49716 samples a second). The register stream starts a new note on
// every channel every 120 ms with instruments that use feedback, both connections, all four
// waveforms, tremolo and vibrato, much as a busy song does; the second run releases each note
// after 30 ms, so that operators fall silent between notes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "opl2/chip.h"
#include "opl2/write_queue.h"

namespace {

using bravik::opl2::Chip;
using bravik::opl2::WriteQueue;

struct TimedWrite {
  std::uint64_t sample;
  std::uint8_t reg;
  std::uint8_t value;
};

// A small deterministic generator so every run plays the same stream.
struct Lcg {
  std::uint32_t state = 12345;
  std::uint8_t next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
  }
};

// keyOffAfter > 0: each note is released that many samples after its start (a melody with
// rests rather than a wall of sound).
std::vector<TimedWrite> busyStream(std::uint64_t samples, std::uint64_t keyOffAfter) {
  static constexpr std::array<std::uint8_t, 9> op = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  static constexpr std::array<int, 12> fnums = {343, 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647};
  std::vector<TimedWrite> w;
  Lcg rng;
  const auto at = [&w](std::uint64_t s, int reg, int value) {
    w.push_back({s, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)});
  };
  at(0, 0x01, 0x20);
  at(0, 0xBD, 0xC0);
  const std::uint64_t noteSpacing = 5966;  // 120 ms
  for (std::uint64_t t = 0; t < samples; t += noteSpacing) {
    for (int c = 0; c < 9; ++c) {
      const std::uint64_t s = t + static_cast<std::uint64_t>(c) * 40;
      const int o = op[static_cast<std::size_t>(c)];
      at(s, 0x20 + o, (rng.next() & 0xE0) | 0x01 | (rng.next() & 0x03));
      at(s, 0x23 + o, (rng.next() & 0xE0) | 0x01);
      at(s, 0x40 + o, 0x10 + (rng.next() & 0x1F));
      at(s, 0x43 + o, rng.next() & 0x0F);
      at(s, 0x60 + o, 0xA0 | (rng.next() & 0x5F));
      at(s, 0x63 + o, 0xC0 | (rng.next() & 0x3F));
      at(s, 0x80 + o, rng.next());
      at(s, 0x83 + o, (rng.next() & 0x7F) | 0x03);
      at(s, 0xE0 + o, rng.next() & 3);
      at(s, 0xE3 + o, rng.next() & 3);
      at(s, 0xC0 + c, rng.next() & 0x0F);
      const int f = fnums[rng.next() % 12];
      const int block = 2 + rng.next() % 5;
      at(s, 0xA0 + c, f & 0xFF);
      at(s, 0xB0 + c, f >> 8);
      at(s, 0xB0 + c, (f >> 8) | (block << 2) | 0x20);
      if (keyOffAfter > 0) at(s + keyOffAfter, 0xB0 + c, (f >> 8) | (block << 2));
    }
  }
  return w;
}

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
