// bravik-music vgm FILE.amd OUT.vgm: the module's register stream as a VGM file (YM3812
// commands and waits), looping where the song repeats itself, for the standard chiptune
// players.
#include <cstdio>
#include <vector>

#include "music_tools/render.h"
#include "tune.h"

namespace bravik::tools {
namespace {

int vgmUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: bravik-music vgm FILE.amd OUT.vgm\n\n"
               "Writes every register write the player makes, from the start of the song until\n"
               "it repeats itself, as a VGM 1.51 file for a YM3812 at 3579545 Hz, with the loop\n"
               "point set where the song goes on repeating.\n");
  return out == stdout ? 0 : 2;
}

struct WriteLog : card::WriteObserver {
  explicit WriteLog(const card::SoundClock* const& c) : clock(c) {}
  void registerWritten(std::uint8_t reg, std::uint8_t value) override {
    writes.push_back({clock == nullptr ? 0 : clock->timeUnits(), reg, value});
  }
  const card::SoundClock* const& clock;  // not there yet while startPlayer writes
  std::vector<music::TimedWrite> writes;
};

}  // namespace

// The register stream of the song from startPlayer until it repeats, as a VGM file.
std::vector<std::uint8_t> moduleToVgm(const Tune& tune) {
  const card::SoundClock* clock = nullptr;
  WriteLog log(clock);
  music::ModuleRenderer renderer(tune.bytes, &log);
  clock = &renderer.clock();
  const music::SongWalk& walk = *tune.walk;
  std::vector<std::int16_t> chunk(8192);
  for (std::uint64_t left = music::chipSamplesUntil(walk.endTime); left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    renderer.render(std::span<std::int16_t>(chunk.data(), n));
    left -= n;
  }
  constexpr std::uint64_t unitsPerCount = card::SoundClock::sampleRate;
  std::optional<std::uint64_t> loop;
  if (walk.repeats && !walk.rows.empty()) loop = walk.rows[walk.loopIndex].time * unitsPerCount;
  music::VgmTags tags;
  tags.track = tune.song && !tune.song->title.empty() ? tune.song->title : tune.file;
  tags.game = "bravik";
  return music::writeVgm(log.writes, walk.endTime * unitsPerCount, loop, tags);
}

int vgmCommand(Arguments args) {
  CommandLine line;
  if (const auto error = parseCommandLine(args, {}, line)) {
    fail("vgm", *error);
    return vgmUsage(stderr);
  }
  if (line.help) return vgmUsage(stdout);
  if (line.positional.size() != 2) return vgmUsage(stderr);
  const auto tune = loadTune("vgm", line.positional[0], false);
  if (!tune) return 1;
  const std::vector<std::uint8_t> bytes = moduleToVgm(*tune);
  return writeOutput("vgm", line.positional[1], bytes) ? 0 : 1;
}

}  // namespace bravik::tools
