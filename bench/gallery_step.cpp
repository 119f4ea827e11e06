// The CPU cost of one gallery step: Ansi.dat scanned from its start to the wanted record (the
// last one, the worst case), its bytes sent through the output channel into the ANSI driver,
// and the changed cells flushed through the terminal renderer. Two neighbouring pictures take
// turns so that every step really changes the screen.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/dos_files.h"
#include "platform/ansi_driver.h"
#include "platform/video.h"
#include "screen/screen_archive.h"
#include "terminal/renderer.h"

namespace {

using namespace bravik;

// The archive held in memory, so that the figure is the program's work and not the disk's.
class ArchiveInMemory : public platform::Files {
 public:
  explicit ArchiveInMemory(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  platform::FileRead read(std::string_view, platform::OpenMode, std::size_t) override {
    return {true, 0, bytes_.size(), bytes_};
  }
  int replace(std::string_view, std::span<const std::uint8_t>) override { return 5; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// No FOSSIL driver, as on the real machine; the channel is console only anyway.
class NoSerial : public platform::Serial {
 public:
  std::uint16_t status(std::uint16_t) override { return 0; }
  std::uint16_t initialise(std::uint16_t) override { return 0; }
  std::uint16_t transmit(std::uint8_t, std::uint16_t) override { return 0; }
};

std::vector<std::uint8_t> builtArchive() {
  std::ifstream in(std::string(BRAVIK_DATA_DIR) + "/Ansi.dat", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void galleryStep(benchmark::State& state, platform::Files& files,
                 const std::vector<std::uint8_t>& archive) {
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
  NoSerial serial;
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
  const auto archive = builtArchive();
  ArchiveInMemory files(archive);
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
