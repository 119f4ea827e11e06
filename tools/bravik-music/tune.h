#pragma once
// What the audio sub-commands (info, render, vgm, play) share: their command lines, reading
// the input file, and a tune to play, which is a module or a VGM file of YM3812 writes.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "card/sound_clock.h"
#include "commands.h"
#include "music_tools/render_vgm.h"
#include "music_tools/render_walk.h"
#include "music_tools/song_data.h"

namespace bravik::tools {

// Larger files are no module, source or VGM of this chip worth reading.
inline constexpr std::size_t maxInputBytes = 64u << 20;
// No render or play is longer, whatever the input: a VGM of long waits could ask for hundreds
// of hours.
inline constexpr double maxTuneSeconds = 6 * 3600;

// FILE's bytes, at most maxInputBytes; says why and gives nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> readInput(std::string_view command, const std::string& file);
// Writes OUT whole (safely: support/files.h); says why and returns false when it cannot.
bool writeOutput(std::string_view command, const std::string& file, std::span<const std::uint8_t> bytes);

struct CommandLine {
  std::vector<std::string> positional;
  std::map<std::string, std::string, std::less<>> options;  // "--seconds" -> "12"
  bool help = false;
};

// Options in `valued` take the next argument. Returns why the line is wrong, if it is.
std::optional<std::string> parseCommandLine(Arguments args, std::initializer_list<std::string_view> valued,
                                            CommandLine& out);

// "bravik-music COMMAND: message" on stderr, the message shown as text (file names and what
// came from files in it); returns the exit status 1.
int fail(std::string_view command, const std::string& message);

// A whole number or a decimal in [low, high], or nothing.
std::optional<double> parseNumber(std::string_view text, double low, double high);

// How much of a tune to play: --loops N (times through) or --seconds S.
struct TuneLength {
  std::uint32_t loops = 1;
  std::optional<double> seconds;
  bool given = false;  // one of the two was on the command line
};
// Reads --loops and --seconds; says what is wrong and gives nothing when they are wrong.
std::optional<TuneLength> readTuneLength(std::string_view command, const CommandLine& line);

struct Tune {
  std::string file;
  std::vector<std::uint8_t> bytes;
  // A module: the rows it plays until it repeats, and (when the module is also valid as a
  // source, which a module naming missing tracks is not) its names and patterns.
  std::optional<music::SongWalk> walk;
  std::optional<music::Song> song;
  bool module() const { return walk.has_value(); }
  // Or a VGM file.
  std::optional<music::Vgm> vgm;
};

// Reads and checks FILE; a VGM file only when allowVgm. Says what is wrong and gives nothing
// when the file cannot be played.
std::optional<Tune> loadTune(std::string_view command, const std::string& file, bool allowVgm);

// Seconds the tune plays `loops` times, or `seconds` when given (in floating point: it never
// wraps, however long).
double tuneSeconds(const Tune& tune, const TuneLength& length);
// Chip samples for the same; a length past twice maxTuneSeconds comes back as that (never
// wrapped round to a short one).
std::uint64_t tuneSamples(const Tune& tune, const TuneLength& length);

// The one warning about commands for other chips in a VGM file.
void warnSkipped(std::string_view command, const Tune& tune);

// "A-4" and the like for an F-number and block, "---" for a channel keyed off.
std::string noteName(std::uint32_t fnum, std::uint32_t block);

}  // namespace bravik::tools
