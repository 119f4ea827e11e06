// The OPL2 model compiled to WebAssembly, under Node: the same nine busy channels as the
// native benchmark (bench/opl2_chip.cpp), as samples a second and a multiple of real time,
// so the two figures stand side by side. make bench-web runs it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "busy_stream.h"
#include "opl2/chip.h"
#include "opl2/write_queue.h"

namespace {

using bravik::opl2::Chip;

// The best of a few runs of ten seconds of sound, as x real time.
double bestRealTime(std::uint64_t keyOffAfter) {
  constexpr std::uint64_t samples = 10 * Chip::sampleRate;
  const auto stream = bravik::bench::busyStream(samples, keyOffAfter);
  std::vector<std::int16_t> out(samples);
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    Chip chip;
    bravik::opl2::WriteQueue queue;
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
  for (const std::uint64_t keyOff : {std::uint64_t{0}, std::uint64_t{1500}})
    std::printf("wasm OPL2, nine busy channels%s: %.0fx real time\n", keyOff == 0 ? "" : ", notes released",
                bestRealTime(keyOff));
  return 0;
}
