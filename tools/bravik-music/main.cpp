// bravik-music: look into, play, render and build the game's AMD modules.
#include <cstdio>
#include <string_view>
#include <vector>

#include "commands.h"
#include "support/output.h"
#include "support/text.h"
#include "support/version.h"

namespace {

// Dispatches the command line to one of the sub-commands. A constant table pairs each name with
// its function and help summary; run() searches it and passes on the arguments after the name, and
// usage() prints the same table as help. The exit status of whatever ran goes through
// finishStandardOutput on its way out of main.
struct Command {
  std::string_view name;
  int (*run)(bravik::tools::Arguments);
  std::string_view summary;
};

// The row order is the order in the help text. Each summary holds both the arguments and the
// description, padded by hand so that the descriptions line up.
constexpr Command commands[] = {
    {"info", bravik::tools::infoCommand, "FILE.amd              what the module holds, and its length"},
    {"log", bravik::tools::logCommand, "FILE.amd --ticks N    every register write of N ticks"},
    {"render", bravik::tools::renderCommand, "FILE OUT.wav [...]    render through the OPL2 emulator"},
    {"vgm", bravik::tools::vgmCommand, "FILE.amd OUT.vgm      the register stream as a VGM file"},
    {"play", bravik::tools::playCommand, "FILE                  play through the sound card"},
    {"build", bravik::tools::buildCommand, "SOURCE OUT.amd        compile a module source"},
    {"dump", bravik::tools::dumpCommand, "FILE.amd              print a module as source text"},
    {"check", bravik::tools::checkCommand, "SONG...               clashes, clicks, loop seam, level, repeats"},
};

int usage(std::FILE* out) {
  std::fprintf(out, "usage: bravik-music COMMAND [ARGS...]\n\ncommands:\n");
  // A string_view need not end in a null byte, so each is printed with its length as the
  // precision, which printf takes as an int.
  for (const auto& c : commands)
    std::fprintf(out, "  %-7.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.summary.size()), c.summary.data());
  std::fprintf(out, "\n'bravik-music COMMAND --help' tells more.\n");
  return out == stdout ? 0 : 2;
}

int run(const std::vector<std::string_view>& args) {
  if (args.empty()) return usage(stderr);
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") return usage(stdout);
  // Names must match exactly; abbreviations are not recognised.
  for (const auto& c : commands)
    if (c.name == args[0]) return c.run(bravik::tools::Arguments(args).subspan(1));
  std::fprintf(stderr, "bravik-music: unknown command '%s'\n", bravik::tools::shownName(args[0]).c_str());
  return usage(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (bravik::tools::printedVersion("bravik-music", argc, argv))
    return bravik::tools::finishStandardOutput("bravik-music", 0);
  // The vector lives until this whole expression is done, so the span given to a command stays
  // valid while it runs.
  return bravik::tools::finishStandardOutput("bravik-music",
                                             run(std::vector<std::string_view>(argv + 1, argv + argc)));
}
