// bravik-music build SOURCE OUT.amd: compiles a module source into a module file.
#include <cstdio>
#include <string>

#include "commands.h"
#include "music_tools/song_module.h"
#include "music_tools/song_source.h"
#include "tune.h"

namespace bravik::tools {

namespace {

int buildUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: bravik-music build SOURCE OUT.amd\n"
               "Compiles a module source (docs/module-source.md) into an AMD module.\n");
  return out == stdout ? 0 : 2;
}

}  // namespace

int buildCommand(Arguments args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return buildUsage(stdout);
  if (args.size() != 2) return buildUsage(stderr);
  const std::string source(args[0]);
  const std::string output(args[1]);
  const auto input = readInput("build", source);
  if (!input) return 1;
  const std::string text(input->begin(), input->end());
  std::vector<std::uint8_t> bytes;
  try {
    bytes = music::compileSong(music::parseSongSource(text));
  } catch (const music::SongError& error) {
    // The message quotes the source, so it passes through fail's text check.
    return fail("build", music::describeSongError(error, source));
  }
  return writeOutput("build", output, bytes) ? 0 : 1;
}

}  // namespace bravik::tools
