/*
 * Turns a sub-command's arguments and input file into a checked tune and the length to play.
 * parseCommandLine fills a CommandLine, from which readTuneLength takes the length; loadTune reads
 * the file and sets either vgm or walk, never both. tuneSeconds and tuneSamples test vgm first and
 * otherwise dereference walk, so they need a Tune that loadTune returned. Problems go to stderr
 * through fail, except that parseCommandLine hands its message back to the caller.
 */
#include "tune.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "music/module_format.h"
#include "music_tools/render.h"
#include "music_tools/song_module.h"
#include "support/files.h"
#include "support/text.h"

namespace bravik::tools {

std::optional<std::vector<std::uint8_t>> readInput(std::string_view command, const std::string& file) {
  std::string error;
  auto bytes = readInputFile(file, maxInputBytes, error);
  if (!bytes) fail(command, file + ": " + error);
  return bytes;
}

bool writeOutput(std::string_view command, const std::string& file, std::span<const std::uint8_t> bytes) {
  std::string error;
  if (writeOutputFile(file, bytes, error)) return true;
  fail(command, file + ": " + error);
  return false;
}

std::optional<std::string> parseCommandLine(Arguments args, std::initializer_list<std::string_view> valued,
                                            CommandLine& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a.starts_with("--")) {
      bool known = false;
      for (const std::string_view v : valued) known = known || v == a;
      if (!known) return "unknown option " + std::string(a);
      if (i + 1 == args.size()) return std::string(a) + " wants a value";
      // Stepping i past the value keeps it from being read as an option: "--seconds --loops"
      // stores "--loops" as the seconds. A repeated option keeps its last value.
      out.options[std::string(a)] = std::string(args[++i]);
    } else {
      out.positional.emplace_back(a);
    }
  }
  return std::nullopt;
}

int fail(std::string_view command, const std::string& message) {
  std::fprintf(stderr, "bravik-music %.*s: %s\n", static_cast<int>(command.size()), command.data(),
               shownName(message).c_str());
  return 1;
}

std::optional<double> parseNumber(std::string_view text, double low, double high) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check refuses "12x". It also
  // accepts "nan", which would slip through both range comparisons below.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<Tune> loadTune(std::string_view command, const std::string& file, bool allowVgm) {
  Tune tune;
  tune.file = file;
  auto bytes = readInput(command, file);
  if (!bytes) return std::nullopt;
  tune.bytes = std::move(*bytes);
  if (allowVgm && music::looksLikeVgm(tune.bytes)) {
    music::VgmResult parsed = music::parseVgm(tune.bytes);
    if (!parsed.vgm) {
      fail(command, file + ": " + parsed.error);
      return std::nullopt;
    }
    tune.vgm = std::move(parsed.vgm);
    return tune;
  }
  if (music::looksLikeVgm(tune.bytes)) {
    // Read as a module its header gives nonsense ("the song length is above 128").
    fail(command, file + ": a VGM file; " + std::string(command) +
                      " reads modules (.amd) only (render and play take VGM files too)");
    return std::nullopt;
  }
  if (const auto problem = music::moduleProblem(tune.bytes)) {
    fail(command, file + ": not a playable module: " + std::string(*problem));
    return std::nullopt;
  }
  // Set before the try, so a SongError leaves song empty but the tune still a module with a
  // length.
  tune.walk = music::walkModule(tune.bytes);
  try {
    tune.song = music::decompileModule(tune.bytes);
  } catch (const music::SongError&) {
    // Playable all the same: the player reads what the source format cannot express.
  }
  return tune;
}

std::optional<TuneLength> readTuneLength(std::string_view command, const CommandLine& line) {
  TuneLength length;
  const auto seconds = line.options.find("--seconds");
  const auto loops = line.options.find("--loops");
  if (seconds != line.options.end() && loops != line.options.end()) {
    fail(command, "give --seconds or --loops, not both");
    return std::nullopt;
  }
  if (seconds != line.options.end()) {
    length.seconds = parseNumber(seconds->second, 0, maxTuneSeconds);
    if (!length.seconds) {
      fail(command, "--seconds wants a number of seconds from 0 to 21600");
      return std::nullopt;
    }
  }
  if (loops != line.options.end()) {
    const auto n = parseNumber(loops->second, 1, 1000);
    // 2.5 is in range but not whole. The range also makes the cast below exact.
    if (!n || *n != std::floor(*n)) {
      fail(command, "--loops wants a whole number from 1 to 1000");
      return std::nullopt;
    }
    length.loops = static_cast<std::uint32_t>(*n);
  }
  // With neither option loops stays 1; given tells that apart from an explicit --loops 1.
  length.given = seconds != line.options.end() || loops != line.options.end();
  return length;
}

double tuneSeconds(const Tune& tune, const TuneLength& length) {
  // Tests for presence, not value: --seconds 0 is a length of 0.
  if (length.seconds) return *length.seconds;
  if (tune.vgm) return static_cast<double>(tune.vgm->samplesFor(length.loops)) / music::vgmRate;
  return static_cast<double>(tune.walk->timeFor(length.loops)) / double{card::pitClockHz};
}

std::uint64_t tuneSamples(const Tune& tune, const TuneLength& length) {
  constexpr double rate = card::SoundClock::sampleRate;
  // A VGM of long waits played many times is more sound-clock units than 64 bits hold: the
  // exact products below would wrap round to a short length that passes every check.
  constexpr double tooLong = 2 * maxTuneSeconds;
  // Must come before the integer products. The capped result, 43200 seconds of samples, is still
  // above maxTuneSeconds, so a caller comparing against that limit sees the tune as too long.
  if (tuneSeconds(tune, length) > tooLong) return static_cast<std::uint64_t>(tooLong * rate);
  if (length.seconds) return static_cast<std::uint64_t>(std::llround(*length.seconds * rate));
  const std::uint32_t loops = length.loops;
  if (tune.vgm) {
    const std::uint64_t v = tune.vgm->samplesFor(loops);
    // Adding vgmRate - 1 rounds up, so a last part of a sample counts as a whole one.
    return (v * card::SoundClock::sampleRate + music::vgmRate - 1) / music::vgmRate;
  }
  return music::chipSamplesUntil(tune.walk->timeFor(loops));
}

void warnSkipped(std::string_view command, const Tune& tune) {
  if (tune.vgm && tune.vgm->skippedCommands != 0)
    std::fprintf(stderr, "bravik-music %.*s: warning: %zu commands for other chips skipped\n",
                 static_cast<int>(command.size()), command.data(), tune.vgm->skippedCommands);
}

std::string noteName(std::uint32_t fnum, std::uint32_t block) {
  // Returns before the logarithm, which has no finite value for 0 Hz.
  if (fnum == 0) return "---";
  static constexpr const char* names[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  // Each block up halves the divisor and so doubles the pitch: block 4 divides by 65536, block 5
  // by 32768. At 440 Hz midi is 69; 69 % 12 = 9 picks "A-" and 69 / 12 - 1 = 4 gives "A-4".
  const double hz = fnum * double{card::SoundClock::sampleRate} / std::ldexp(1.0, 20 - static_cast<int>(block));
  const long midi = std::lround(69 + 12 * std::log2(hz / 440.0));
  // Keeps the index into names from going negative; midi 0 to 11 come out as octave -1.
  if (midi < 0 || midi > 127) return "???";
  return std::string(names[midi % 12]) + std::to_string(midi / 12 - 1);
}

}  // namespace bravik::tools
