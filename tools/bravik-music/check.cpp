// bravik-music check SONG...: measures what a listener would hear wrong in a song (a module
// source or a module) and says where, so that a song is checked before anyone plays it.
#include "check.h"

#include <cstdio>
#include <string>

#include "commands.h"
#include "music/module_format.h"
#include "music_tools/render_walk.h"
#include "music_tools/song_module.h"
#include "music_tools/song_source.h"
#include "tune.h"

namespace bravik::tools {
namespace {

// In seconds. The message in checkCommand divides by 60, so a limit that is not a whole number of
// minutes would be shown rounded down.
constexpr int maxSeconds = 15 * 60;

// The stream decides the status, so callers return the result as it is: 0 when help was asked for,
// 2 after a wrong command line.
int checkUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: bravik-music check SONG... [--rows-per-beat N] [--all] [--strict]\n\n"
               "Plays each SONG (a module source .bsong or a module) once through and into its\n"
               "loop through the game's player and the emulated chip, and reports by pattern,\n"
               "row and channel: harmony clashes (minor seconds and ninths, major sevenths and\n"
               "tritones between pitched channels; rows marked 'meant' in the source apart),\n"
               "notes off the scale, key-on clicks, the loop seam, the level, the energy by band\n"
               "and how much repeats; then what a listener hears: loudness (LUFS), silences,\n"
               "phrase ends, held and slid notes, drum-bar variety, rhythm, brightness and each\n"
               "channel's level, each against its threshold.\n"
               "  --rows-per-beat N  rows of a beat (default 4); strong beats are their first rows\n"
               "  --all              list every click, not only those of the first patterns\n"
               "  --strict           fail on the strong faults of the listening measures too\n\n"
               "Exit status 1 when a song has a clash on a strong beat that is not marked as\n"
               "meant, clipping or a jump at the loop seam (or cannot be read), and with --strict\n"
               "when it is not at -25 LUFS within 0.5 LU, falls silent for 250 ms inside its\n"
               "loop, cuts a phrase end or plays one drum bar too often; 2 for a wrong command\n"
               "line.\n");
  return out == stdout ? 0 : 2;
}

// A song in both forms the checker needs: the module bytes are what is walked and played, the song
// is what perform and the report look things up in.
struct LoadedSong {
  music::Song song;
  std::vector<std::uint8_t> module;
  bool source = false;  // read from a module source, not from a module
};

std::optional<LoadedSong> loadSong(const std::string& file) {
  const auto bytes = readInput("check", file);
  if (!bytes) return std::nullopt;
  LoadedSong loaded;
  // ".bsong" is 6 characters, so a file named just that is read as a module, as is "tune.BSONG",
  // since the ending is compared by case.
  loaded.source = file.size() > 6 && file.ends_with(".bsong");
  try {
    if (loaded.source) {
      loaded.song = music::parseSongSource(std::string(bytes->begin(), bytes->end()));
      loaded.module = music::compileSong(loaded.song);
    } else {
      if (const auto problem = music::moduleProblem(*bytes)) {
        fail("check", file + ": not a playable module: " + std::string(*problem));
        return std::nullopt;
      }
      loaded.song = music::decompileModule(*bytes);
      loaded.module = *bytes;
    }
  } catch (const music::SongError& e) {
    fail("check", music::describeSongError(e, file));
    return std::nullopt;
  }
  return loaded;
}

}  // namespace

// Checks the songs one after another. A song that cannot be loaded or has faults sets the status
// to 1 and the rest are still checked; a wrong command line gives 2 before any song is read.
int checkCommand(Arguments args) {
  check::Options options;
  std::vector<std::string_view> rest;
  // The two flags without a value are picked out first, because parseCommandLine is told only of
  // --rows-per-beat.
  for (const std::string_view a : args) {
    if (a == "--all") options.allPositions = true;
    else if (a == "--strict") options.strict = true;
    else rest.push_back(a);
  }
  CommandLine line;
  if (const auto error = parseCommandLine(rest, {"--rows-per-beat"}, line)) {
    fail("check", *error);
    return checkUsage(stderr);
  }
  if (line.help) return checkUsage(stdout);
  const std::vector<std::string>& files = line.positional;
  if (const auto beat = line.options.find("--rows-per-beat"); beat != line.options.end()) {
    const auto n = parseNumber(beat->second, 1, 64);
    // The cast drops a fraction, so 3.5 becomes 3, differs and is refused, while 4 stays equal and
    // passes.
    if (!n || *n != static_cast<int>(*n)) {
      fail("check", "--rows-per-beat wants a whole number from 1 to 64");
      return 2;
    }
    options.rowsPerBeat = static_cast<int>(*n);
  }
  if (files.empty()) return checkUsage(stderr);
  int status = 0;
  for (const std::string& file : files) {
    const auto loaded = loadSong(file);
    if (!loaded) {
      status = 1;
      continue;
    }
    // Set anew for each song, since one Options serves the whole list and sources and modules may
    // be mixed in it.
    options.module = !loaded->source;
    // The performance is kept whole, ten times over (the mix and each channel alone).
    const music::SongWalk walk = music::walkModule(loaded->module);
    // Decided from the walk, before perform does the costly rendering. A song that never repeats
    // is refused whatever its length; one of exactly 900 seconds still passes.
    if (!walk.repeats || walk.seconds() > maxSeconds) {
      fail("check", file + ": the song plays more than " + std::to_string(maxSeconds / 60) +
                        " minutes before it repeats; the checker plays at most that");
      status = 1;
      continue;
    }
    // The performance keeps a reference to loaded->song, not a copy, so loaded has to live until
    // the report text is made.
    const check::Performance performance = check::perform(loaded->song, loaded->module);
    const check::Report report = check::checkPerformance(performance, options);
    const std::string text = check::reportText(file, loaded->song, performance, report, options);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The report is already written by now, so a failing song is still listed in full.
    if (!report.faults(options.strict).empty()) status = 1;
  }
  // A failed flush gives 1 even when no song had a fault, so that a report cut short is not taken
  // for a pass.
  return std::fflush(stdout) == 0 ? status : 1;
}

}  // namespace bravik::tools
