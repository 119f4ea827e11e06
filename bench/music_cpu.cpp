// CPU used by the game while music plays and the game waits for a key: the sound device plays
// a shipped song (the audio thread renders the chip and resamples it), while the game's own
// thread sleeps in poll() as the terminal session does until a key comes. The figure is the
// process's CPU time over the wall time, in per cent of one core. Uses SDL's dummy audio
// driver unless SDL_AUDIODRIVER names another, so it runs without sound hardware.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/sound_device.h"
#include "music/player.h"
#include "music/work_area.h"
#include "process_cpu.h"

namespace {

// Waits as the game waits for a key: asleep in poll() on an input that stays quiet.
void waitForKey(int fd, int milliseconds) {
  pollfd in{fd, POLLIN, 0};
  poll(&in, 1, milliseconds);
}

void BM_CpuWhileMusicPlaysAndTheGameWaits(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::ifstream in(std::string(BRAVIK_DATA_DIR) + "/nosober.amd", std::ios::binary);
  const std::vector<std::uint8_t> song(std::istreambuf_iterator<char>(in), {});
  if (song.empty()) {
    state.SkipWithError("nosober.amd not built (build the bravik_data target)");
    return;
  }
  auto device = bravik::host::openSoundDevice();
  if (!device->audible()) {
    state.SkipWithError("no audio device could be opened");
    return;
  }
  int quiet[2];
  if (pipe(quiet) != 0) return;
  bravik::music::WorkArea work;
  bravik::music::Player player(*device, *device);
  const bool withMusic = state.range(0) != 0;
  if (withMusic) player.startPlayer(song, work);
  std::uint64_t ticksBefore = 0;
  device->inspect([&](const bravik::card::SoundClock& c) { ticksBefore = c.ticks(); });
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = cpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    waitForKey(quiet[0], 2000);
    cpu += cpuSeconds() - c0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  }
  std::uint64_t ticks = 0;
  device->inspect([&](const bravik::card::SoundClock& c) { ticks = c.ticks() - ticksBefore; });
  player.stopPlayer();
  close(quiet[0]);
  close(quiet[1]);
  state.counters["cpu_pct_of_one_core"] = 100.0 * cpu / wall;
  state.counters["ticks_per_s"] = static_cast<double>(ticks) / wall;
  state.counters["device_hz"] = device->outputRate();
}
BENCHMARK(BM_CpuWhileMusicPlaysAndTheGameWaits)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
