// The OPL2 model compiled to WebAssembly, under Node: loads of the native benchmark
// (bench/opl2_chip.cpp), nine busy channels and one, as a multiple of real time, so the
// figures stand side by side. make bench-web runs it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "busy_stream.h"
#include "card/write_queue.h"
#include "opl2/chip.h"

namespace {

using bravik::opl2::Chip;

// The best of a few runs of ten seconds of sound, as x real time.
double bestRealTime(int busyChannels) {
  constexpr std::uint64_t samples = 10 * Chip::sampleRate;
  const auto stream = bravik::bench::busyStream(samples, busyChannels);
  std::vector<std::int16_t> out(samples);
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    Chip chip;
    bravik::card::WriteQueue queue;
    for (const auto& w : stream) queue.pushAt(w.sample, w.reg, w.value);
    const auto start = std::chrono::steady_clock::now();
    queue.render(chip, out);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::max(best, static_cast<double>(samples) / Chip::sampleRate / took.count());
  }
  return best;
}

}  // namespace

int main() {
  std::printf("wasm OPL2, nine busy channels: %.0fx real time\n", bestRealTime(9));
  std::printf("wasm OPL2, one busy channel: %.0fx real time\n", bestRealTime(1));
  return 0;
}
