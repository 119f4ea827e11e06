// bravik-music dump FILE.amd [OUT]: writes the source text of a module, to OUT or stdout.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "files.h"
#include "music/song_module.h"
#include "music/song_source.h"

namespace bravik::tools {

namespace {

int dumpUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: bravik-music dump FILE.amd [OUT.bsong]\n"
               "Writes the module as source text (docs/module-source.md), to OUT or standard output.\n"
               "'bravik-music build' turns it back into a module that plays the same.\n");
  return out == stdout ? 0 : 1;
}

}  // namespace

int dumpCommand(Arguments args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return dumpUsage(stdout);
  if (args.empty() || args.size() > 2) return dumpUsage(stderr);
  const std::string input(args[0]);
  std::string readError;
  const auto bytes = readInputFile(input, readError);
  if (!bytes) {
    std::fprintf(stderr, "%s: %s\n", input.c_str(), readError.c_str());
    return 1;
  }
  std::string text;
  try {
    text = music::writeSongSource(music::decompileModule(*bytes));
  } catch (const music::SongError& error) {
    std::fprintf(stderr, "%s: not a valid module: %s\n", input.c_str(), error.what());
    return 1;
  }
  if (args.size() == 1) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const std::string output(args[1]);
  if (!writeOutputFile(output, text)) {
    std::fprintf(stderr, "%s: cannot write the file\n", output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace bravik::tools
