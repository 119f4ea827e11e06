// The OPL2 model alone, one core: samples per second and the multiple of real time (49716
// samples a second) for a table of loads, each rendered by the chip and, in the same run just
// before it, by the frozen copy of the chip as it was before silent operators were skipped
// (bench/baseline), so that the ratio between the two is measured on the same machine state.
//
// Loads: nine, six, three or one busy channels (a new note every 120 ms with instruments that
// use feedback, both connections, all four waveforms, tremolo and vibrato, much as a busy
// song does) while the other channels rest after one short note, all channels resting (the
// card idling between songs), and one of the project's songs as its player writes it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "baseline/chip.h"
#include "busy_stream.h"
#include "opl2/chip.h"

namespace {

using bravik::bench::busyStream;
using bravik::bench::TimedWrite;
using bravik::opl2::Chip;
using BaselineChip = bravik::opl2::baseline::Chip;

constexpr std::uint64_t seconds = 10;
constexpr std::uint64_t loadSamples = seconds * Chip::sampleRate;

// A song as the player writes it, recorded by `bravik-music vgm` at build time: YM3812 writes
// (5Ah) and waits in 44100 Hz samples, placed at the chip sample they fall on. Empty when the
// file is missing or not such a recording.
std::vector<TimedWrite> songStream(const std::string& path, std::uint64_t& samples) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TimedWrite> w;
  samples = 0;
  if (f.size() < 0x40 || f[0] != 'V' || f[1] != 'g' || f[2] != 'm') return w;
  const auto word = [&f](std::size_t at) {
    return static_cast<std::uint32_t>(f[at] | f[at + 1] << 8 | f[at + 2] << 16 |
                                      static_cast<std::uint32_t>(f[at + 3]) << 24);
  };
  std::size_t at = 0x34 + word(0x34);
  std::uint64_t vgmTime = 0;
  const auto chipTime = [&vgmTime] { return vgmTime * Chip::sampleRate / 44100; };
  while (at < f.size()) {
    const std::uint8_t cmd = f[at];
    if (cmd == 0x5A && at + 2 < f.size()) {
      w.push_back({chipTime(), f[at + 1], f[at + 2]});
      at += 3;
    } else if (cmd == 0x61 && at + 2 < f.size()) {
      vgmTime += static_cast<std::uint64_t>(f[at + 1] | f[at + 2] << 8);
      at += 3;
    } else if (cmd == 0x62 || cmd == 0x63) {
      vgmTime += cmd == 0x62 ? 735 : 882;
      ++at;
    } else if (cmd >= 0x70 && cmd <= 0x7F) {
      vgmTime += static_cast<std::uint64_t>(cmd - 0x6F);
      ++at;
    } else {
      break;  // 66h, the end, or anything this reader does not know
    }
  }
  samples = chipTime();
  return w;
}

// The writes applied as the card's write queue applies them, one per sample boundary at most.
template <class C>
void render(C& chip, const std::vector<TimedWrite>& stream, std::span<std::int16_t> out) {
  std::size_t done = 0;
  std::uint64_t free = 0;
  for (const TimedWrite& w : stream) {
    const std::size_t due =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::max(w.sample, free), out.size()));
    if (due > done) chip.generate(out.subspan(done, due - done));
    done = due;
    if (done == out.size()) break;
    chip.writeRegister(w.reg, w.value);
    free = done + 1;
  }
  if (done < out.size()) chip.generate(out.subspan(done));
}

struct Load {
  std::string name;
  std::vector<TimedWrite> stream;
  std::uint64_t samples;
  std::optional<double> goal;  // the speed-up over the yardstick the chip is to reach
};

template <class C>
void renderLoad(benchmark::State& state, const Load* load) {
  std::vector<std::int16_t> out(load->samples);
  std::int64_t total = 0;
  for (auto _ : state) {
    C chip;
    render(chip, load->stream, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    total += static_cast<std::int64_t>(load->samples);
  }
  state.counters["samples_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(total) / Chip::sampleRate, benchmark::Counter::kIsRate);
}

// Keeps each load's best samples per second for the table after the runs. The machine is
// shared: other work only ever slows a run down, so the best of several runs, interleaved at
// random with the other loads' runs, is the least disturbed figure.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const auto it = r.counters.find("samples_per_s");
      if (it == r.counters.end()) continue;
      double& best = rate[r.run_name.function_name];
      best = std::max(best, it->second.value);
    }
  }
  std::map<std::string, double> rate;
};

constexpr int repetitions = 7;

}  // namespace

int main(int argc, char** argv) {
  std::vector<Load> loads;
  for (const auto& [name, busy, goal] : {std::tuple{"nine busy channels", 9, std::optional(1.35)},
                                         std::tuple{"six busy channels", 6, std::optional<double>()},
                                         std::tuple{"three busy channels", 3, std::optional(3.1)},
                                         std::tuple{"one busy channel", 1, std::optional(4.8)},
                                         std::tuple{"all channels silent", 0, std::optional(10.5)}})
    loads.push_back({name, busyStream(loadSamples, busy), loadSamples, goal});
  std::uint64_t songSamples = 0;
  std::vector<TimedWrite> song = songStream(BRAVIK_SONG_RECORDING, songSamples);
  if (!song.empty()) loads.push_back({"song (nosober.amd)", std::move(song), songSamples, std::nullopt});
  else std::printf("no song recording at %s: the song load is left out\n", BRAVIK_SONG_RECORDING);

  const auto best = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  for (const Load& load : loads) {
    using Render = void (*)(benchmark::State&, const Load*);
    for (auto [who, render] : {std::pair<const char*, Render>{" / baseline", renderLoad<BaselineChip>},
                               std::pair<const char*, Render>{" / chip", renderLoad<Chip>}})
      benchmark::RegisterBenchmark((load.name + who).c_str(), render, &load)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(repetitions)
          ->ComputeStatistics("max", best)
          ->DisplayAggregatesOnly(true);
  }
  // The runs of all loads interleaved at random, unless asked otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (std::none_of(args.begin(), args.end(),
                   [](const char* a) { return std::string(a).find("interleaving") != std::string::npos; }))
    args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf(
      "\nBest of %d runs each, interleaved; baseline: the chip's sample loop before silent operators were "
      "skipped\n",
      repetitions);
  std::printf("%-22s %16s %16s %10s %7s %6s\n", "load", "baseline/s", "chip/s", "x real", "ratio", "goal");
  for (const Load& load : loads) {
    const auto base = reporter.rate.find(load.name + " / baseline");
    const auto chip = reporter.rate.find(load.name + " / chip");
    if (base == reporter.rate.end() || chip == reporter.rate.end()) continue;
    const std::string goal = load.goal ? std::to_string(*load.goal).substr(0, 4) + "x" : "-";
    std::printf("%-22s %15.2fM %15.2fM %10.0f %6.2fx %6s\n", load.name.c_str(), base->second / 1e6,
                chip->second / 1e6, chip->second / Chip::sampleRate, chip->second / base->second, goal.c_str());
  }
  benchmark::Shutdown();
  return 0;
}
