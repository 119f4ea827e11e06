// bravik-music dump FILE.amd [OUT]: writes the source text of a module, to OUT or stdout.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "music_tools/song_module.h"
#include "music_tools/song_source.h"
#include "tune.h"

namespace bravik::tools {

namespace {

int dumpUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: bravik-music dump FILE.amd [OUT.bsong]\n"
               "Writes the module as source text (docs/module-source.md), to OUT or standard output.\n"
               "'bravik-music build' turns it back into a module that plays the same.\n");
  return out == stdout ? 0 : 2;
}

}  // namespace

int dumpCommand(Arguments args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return dumpUsage(stdout);
  if (args.empty() || args.size() > 2) return dumpUsage(stderr);
  const std::string input(args[0]);
  const auto bytes = readInput("dump", input);
  if (!bytes) return 1;
  std::string text;
  try {
    text = music::writeSongSource(music::decompileModule(*bytes));
  } catch (const music::SongError& error) {
    return fail("dump", input + ": not a valid module: " + error.what());
  }
  if (args.size() == 1) {
    // Checked as main returns, with everything else written to standard output.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
  }
  const std::string output(args[1]);
  return writeOutput("dump", output, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
             ? 0
             : 1;
}

}  // namespace bravik::tools
