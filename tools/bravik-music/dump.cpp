// bravik-music dump FILE.amd [OUT]: writes the source text of a module, to OUT or stdout.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands.h"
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
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open the file\n", input.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  try {
    text = music::writeSongSource(music::decompileModule(bytes));
  } catch (const music::SongError& error) {
    std::fprintf(stderr, "%s: not a valid module: %s\n", input.c_str(), error.what());
    return 1;
  }
  if (args.size() == 1) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const std::string output(args[1]);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write the file\n", output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace bravik::tools
