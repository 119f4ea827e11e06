// The CPU cost of one gallery step: Ansi.dat scanned from its start to the wanted record (the
// last one, the worst case), its bytes sent through the output channel into the ANSI driver,
// and the changed cells flushed through the terminal renderer. Two neighbouring pictures take
// turns so that every step really changes the screen.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/dos_files.h"
#include "host/stand_ins.h"
#include "platform/ansi_driver.h"
#include "platform/video.h"
#include "screen/screen_archive.h"
#include "scripted/memory_files.h"
#include "terminal/renderer.h"

namespace {

using namespace bravik;

std::vector<std::uint8_t> builtArchive() {
  std::ifstream in(std::string(BRAVIK_DATA_DIR) + "/Ansi.dat", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void galleryStep(benchmark::State& state, platform::Files& files, const std::vector<std::uint8_t>& archive) {
  const auto listing = screen::listArchive(archive);
  if (listing.records.size() < 2) {
    state.SkipWithError("build the data first: Ansi.dat not found");
    return;
  }
  const std::string last = listing.records.back().storedName;
  const std::string before = listing.records[listing.records.size() - 2].storedName;
  platform::VideoState video;
  platform::AnsiDriver driver(video);
  terminal::TerminalRenderer renderer(terminal::ColourDepth::trueColour);
  std::string frame;
  renderer.render(video, true, frame);
  host::NoSerialDriver serial;  // no FOSSIL driver; the channel is console only anyway
  screen::OutputChannel channel;
  screen::setUpChannel(channel, driver, serial, 0);
  std::size_t bytes = 0;
  bool odd = false;
  for (auto _ : state) {
    screen::showArchiveScreen(channel, files, odd ? before : last);
    odd = !odd;
    frame.clear();
    renderer.render(video, true, frame);
    bytes += frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["terminal_bytes_per_step"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
  state.counters["archive_bytes"] = static_cast<double>(archive.size());
}

void BM_GalleryStepInMemory(benchmark::State& state) {
  // The archive held in memory, so that the figure is the program's work and not the disk's.
  scripted::MemoryFiles files;
  auto& archive = files.files[std::string(screen::archiveFileName)];
  archive = builtArchive();
  galleryStep(state, files, archive);
}
BENCHMARK(BM_GalleryStepInMemory);

// The same with the archive read from the file system on every step, as the game does.
void BM_GalleryStepFromDisk(benchmark::State& state) {
  host::DosFiles files(BRAVIK_DATA_DIR);
  galleryStep(state, files, builtArchive());
}
BENCHMARK(BM_GalleryStepFromDisk);

}  // namespace

BENCHMARK_MAIN();
