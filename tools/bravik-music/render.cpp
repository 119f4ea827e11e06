// bravik-music render FILE OUT.wav: a WAV file of a module (or of a VGM file of YM3812 writes)
// played through the OPL2 emulator, with a progress bar on a terminal.
#include "music_tools/render.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/resampler.h"
#include "platform/emulated_card.h"
#include "support/files.h"
#include "tune.h"

namespace bravik::tools {
namespace {

int renderUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: bravik-music render FILE OUT.wav [--seconds S | --loops N] [--rate R]\n\n"
               "Plays FILE (an AMD module, or a VGM file of YM3812 commands) through the OPL2\n"
               "emulator into a 16-bit mono WAV file.\n"
               "  --loops N    play the song N times through (default 1): the first time, then\n"
               "               the part it repeats, up to the moment it would repeat again\n"
               "  --seconds S  play S seconds instead\n"
               "  --rate R     sample rate of the file, 8000..192000 (default 49716, the chip's\n"
               "               own rate; other rates are resampled with a windowed-sinc filter)\n");
  return out == stdout ? 0 : 2;
}

// The chip's samples on demand: the module's player, or a VGM played from the timer.
struct Performance {
  std::unique_ptr<music::ModuleRenderer> module;
  std::unique_ptr<platform::EmulatedCard> card;
  std::unique_ptr<music::VgmPlayer> vgm;

  Performance(const Tune& tune, std::uint32_t loops) {
    if (tune.vgm) {
      card = std::make_unique<platform::EmulatedCard>();
      vgm = std::make_unique<music::VgmPlayer>(*tune.vgm, *card, loops);
      card->setHandler(vgm.get());
      card->setDivisor(music::vgmTickDivisor);
    } else {
      module = std::make_unique<music::ModuleRenderer>(tune.bytes);
    }
  }
  void render(std::span<std::int16_t> out) {
    if (module) module->render(out);
    else card->render(out);
  }
};

class Progress {
 public:
  explicit Progress(std::uint64_t total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {}
  void update(std::uint64_t done) {
    if (!shown_ || total_ == 0) return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == last_) return;
    last_ = percent;
    const int width = 40, filled = percent * width / 100;
    std::fprintf(stderr, "\r[%.*s%.*s] %3d%%", filled, "########################################", width - filled,
                 "........................................", percent);
    if (percent == 100) std::fprintf(stderr, "\n");
    std::fflush(stderr);
  }

 private:
  std::uint64_t total_;
  bool shown_;
  int last_ = -1;
};

// The sample rate of the file: the chip's own unless --rate gives another.
std::optional<std::uint32_t> readRate(const CommandLine& line) {
  const auto it = line.options.find("--rate");
  if (it == line.options.end()) return card::SoundClock::sampleRate;
  const auto rate = parseNumber(it->second, 8000, 192000);
  if (!rate || *rate != std::floor(*rate)) {
    fail("render", "--rate wants a whole number of samples a second from 8000 to 192000");
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*rate);
}

constexpr std::uint32_t chipRate = card::SoundClock::sampleRate;

std::string hours(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f hours", seconds / 3600);
  return text;
}

// Why a render of this many chip samples cannot be made into a WAV file at the rate, if it
// cannot: longer than any input may play, or more samples than a WAV file's sizes describe.
std::optional<std::string> lengthProblem(const std::string& file, double seconds, std::uint64_t chipSamples,
                                         std::uint32_t rate) {
  if (seconds > maxTuneSeconds)
    return file + " plays " + hours(seconds) + "; a render is at most " + hours(maxTuneSeconds) +
           " long (--seconds S takes the start)";
  const std::uint64_t samples = (chipSamples * rate + chipRate - 1) / chipRate;
  if (samples > music::maxWavSamples)
    return hours(seconds) + " at " + std::to_string(rate) + " Hz are more samples than a WAV file can hold (" +
           hours(static_cast<double>(music::maxWavSamples) / rate) +
           " at this rate): give --seconds or a lower --rate";
  return std::nullopt;
}

// Writes the samples of the performance to the file, resampled to the file's rate.
bool writeWav(OutputFile& file, Performance& performance, std::uint64_t chipSamples, std::uint32_t rate) {
  const std::uint64_t samples = (chipSamples * rate + chipRate - 1) / chipRate;
  const auto header = music::wavHeader(rate, static_cast<std::uint32_t>(samples));
  bool ok = file.write(header);
  card::Resampler resampler(chipRate, rate);
  const card::Resampler::Source source = [&](std::span<std::int16_t> in) { performance.render(in); };
  std::vector<std::int16_t> chunk(4096);
  std::vector<float> mixed(chunk.size());
  std::vector<std::uint8_t> bytes;
  Progress progress(samples);
  for (std::uint64_t done = 0; ok && done < samples;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), samples - done));
    const std::span<std::int16_t> out(chunk.data(), n);
    if (rate == chipRate) {
      performance.render(out);
    } else {
      resampler.process(std::span<float>(mixed.data(), n), source);
      for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::lrint(mixed[i]), -32768l, 32767l));
    }
    bytes.clear();
    music::appendWavSamples(bytes, out);
    ok = file.write(bytes);
    done += n;
    progress.update(done);
  }
  return ok;
}

}  // namespace

int renderCommand(Arguments args) {
  CommandLine line;
  if (const auto error = parseCommandLine(args, {"--seconds", "--loops", "--rate"}, line)) {
    fail("render", *error);
    return renderUsage(stderr);
  }
  if (line.help) return renderUsage(stdout);
  if (line.positional.size() != 2) return renderUsage(stderr);
  const auto length = readTuneLength("render", line);
  const auto rate = readRate(line);
  if (!length || !rate) return 2;
  const auto tune = loadTune("render", line.positional[0], true);
  if (!tune) return 1;
  warnSkipped("render", *tune);
  const std::uint64_t chipSamples = tuneSamples(*tune, *length);
  // Refused before anything is written: a file is written whole and right, or not at all.
  if (const auto problem = lengthProblem(line.positional[0], tuneSeconds(*tune, *length), chipSamples, *rate))
    return fail("render", *problem);

  const std::string& name = line.positional[1];
  OutputFile file(name);
  Performance performance(*tune, length->loops);
  if (!writeWav(file, performance, chipSamples, *rate) || !file.finish())
    return fail("render", name + ": " + file.error());
  return 0;
}

}  // namespace bravik::tools
