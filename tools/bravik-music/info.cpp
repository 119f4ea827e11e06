// bravik-music info FILE.amd: what a module holds (instruments, order list, patterns, tracks)
// and how long it plays before it repeats itself.
#include <cstdio>
#include <set>

#include "music/module_format.h"
#include "support/text.h"
#include "tune.h"

namespace bravik::tools {
namespace {

// Prints a plain-text report on one module to standard output, in a fixed order: name, title and
// size, playing length, instruments, order list with patterns, and track records. The command
// function loads the tune once and hands the same ModuleView to the printers, which read the raw
// module bytes through it. The length comes instead from the walk stored with the tune, and the
// instrument names from the parsed song when there is one. The printers change nothing, so they
// depend only on a tune that loaded.
int infoUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: bravik-music info FILE.amd\n\n"
               "Lists the module's instruments (their eleven register bytes), the order list,\n"
               "each pattern's nine tracks and the track records, and tells how long the song\n"
               "plays before it repeats, in rows and seconds, following speed and tempo changes,\n"
               "position jumps and pattern breaks as the player does.\n");
  return out == stdout ? 0 : 2;
}

// The loop row is looked up before anything else, so walk.rows must not be empty; infoCommand
// checks that. With 192 rows and loopIndex 64, the repeated part is 192 - 64 = 128 rows.
void printLength(const music::SongWalk& walk) {
  const music::WalkRow& loop = walk.rows[walk.loopIndex];
  std::printf("length: %zu rows, %.2f s", walk.rows.size(), walk.seconds());
  if (!walk.repeats) {
    std::printf(" (still not repeating after that many rows)\n");
    return;
  }
  std::printf(", then it repeats from position %u, row %u", loop.position, loop.row);
  if (walk.loopIndex == 0) std::printf(" (the whole song)\n");
  else
    std::printf("\n        the repeated part: %zu rows, %.2f s\n", walk.rows.size() - walk.loopIndex,
                walk.loopSeconds());
  std::printf("        ticks until the repeat: %llu from the start of the song\n",
              static_cast<unsigned long long>(walk.endTick));
}

// The song supplies only the names; without it the name column stays blank and the register bytes
// still print.
void printInstruments(const std::optional<music::Song>& song, const music::ModuleView& module) {
  std::printf(
      "\ninstruments (bytes for 20h 40h 60h 80h E0h of the modulator, the same of the "
      "carrier, C0h):\n");
  for (int n = 1; n <= music::layout::instrumentCount; ++n) {
    // An instrument whose eleven bytes are all zero counts as unused and is left out, so the
    // printed numbers can have gaps.
    bool empty = true;
    for (int k = 0; k < 11; ++k) empty = empty && module.instrumentRegister(n, k) == 0;
    if (empty) continue;
    // Instrument numbers start at 1 but the song's array starts at 0, hence n - 1.
    const std::string name = song ? song->instruments[static_cast<std::size_t>(n - 1)].name : "";
    std::printf("  %2d %-23s", n, name.c_str());
    for (int k = 0; k < 11; ++k) std::printf(" %02X", module.instrumentRegister(n, k));
    std::printf("\n");
  }
}

void printPatterns(const music::ModuleView& module) {
  // At least one order entry is shown, even when the song length is 0.
  const std::size_t played = std::max<std::size_t>(module.songLength(), 1);
  std::printf("\norder list (%u positions):", module.songLength());
  // Entries 0, 16, 32 and so on start a new line; the others follow after a space.
  for (std::size_t i = 0; i < played; ++i) std::printf("%s%u", i % 16 ? " " : "\n ", module.orderEntry(i));
  // lastPattern() is an index, not a count: a last pattern of 5 means six patterns, and the loop
  // below includes it.
  std::printf("\n\npatterns (%u), tracks of channels 0-8:\n", module.lastPattern() + 1u);
  for (std::size_t p = 0; p <= module.lastPattern(); ++p) {
    std::printf("  %3zu:", p);
    for (int k = 0; k < music::layout::channelCount; ++k) std::printf(" %3u", module.patternTrack(p, k));
    std::printf("\n");
  }
}

// Each track record: its number and the events among its 64 rows (the module has passed the
// load check, so every record lies inside the file).
void printTracks(const music::ModuleView& module) {
  // Track numbers the patterns refer to. A set, because several patterns or channels may share one
  // track.
  std::set<std::uint16_t> named;
  for (std::size_t p = 0; p <= module.lastPattern(); ++p)
    for (int k = 0; k < music::layout::channelCount; ++k) named.insert(module.patternTrack(p, k));
  // The track section opens with a 16-bit record count, and the first record follows directly
  // after it.
  std::size_t at = module.trackSection();
  const std::size_t records = module.word(at);
  at += 2;
  std::printf("\ntracks (%zu records), number:events:", records);
  std::set<std::uint16_t> present;
  for (std::size_t r = 0; r < records; ++r) {
    const std::uint16_t number = module.word(at);
    present.insert(number);
    at += 2;
    int rows = 0, events = 0;
    // A record stores no length, so decoding its rows is also how the next record is found. A byte
    // with the high bit set is a one-byte skip over several rows; any other starts a three-byte
    // event filling one row. A skip of 63 rows and one event thus take 1 + 3 bytes after the
    // two-byte number.
    while (rows < music::layout::rowsPerTrack) {
      const std::uint8_t b = module.byte(at);
      if ((b & 0x80) != 0) {
        rows += music::skipRows(b);
        at += 1;
      } else {
        ++rows, ++events;
        at += 3;
      }
    }
    std::printf("%s%3u:%-2d", r % 10 ? "  " : "\n  ", number, events);
  }
  std::printf("\n");
  std::size_t missing = 0;
  // Counts each missing number once, however many patterns name it: names 1, 2, 3 with records 1
  // and 3 give 1.
  for (const std::uint16_t t : named) missing += present.count(t) == 0;
  if (missing != 0) std::printf("%zu track numbers named by a pattern have no record (empty rows)\n", missing);
}

}  // namespace

// Wrong usage returns 2 and a tune that does not load returns 1, both before any of the report is
// printed.
int infoCommand(Arguments args) {
  CommandLine line;
  if (const auto error = parseCommandLine(args, {}, line)) {
    fail("info", *error);
    return infoUsage(stderr);
  }
  if (line.help) return infoUsage(stdout);
  if (line.positional.size() != 1) return infoUsage(stderr);
  const auto tune = loadTune("info", line.positional[0], false);
  if (!tune) return 1;
  const music::ModuleView module(tune->bytes);
  std::printf("%s: ", shownName(tune->file).c_str());
  if (tune->song && !tune->song->title.empty()) std::printf("\"%s\", ", tune->song->title.c_str());
  std::printf("%zu bytes\n", tune->bytes.size());
  // A walk without rows has no loop row to look up, so the length is left out.
  if (!tune->walk->rows.empty()) printLength(*tune->walk);
  printInstruments(tune->song, module);
  printPatterns(module);
  printTracks(module);
  return 0;
}

}  // namespace bravik::tools
