// bravik-music log FILE.amd --ticks N: every register write and timer divisor of starting the
// player, N ticks and stopping it, in the register-log format (music_tools/register_log.h).
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "music/module_format.h"
#include "music_tools/register_log.h"
#include "tune.h"

namespace bravik::tools {
namespace {

// Turns a module file into a text log of register writes on standard output. The arguments are
// parsed by hand, the file is read whole and checked with moduleProblem, and only then does
// writeRegisterLog run the ticks and stream its lines to std::cout. Bad arguments end with status
// 2, before the file is read.
int logUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: bravik-music log FILE.amd --ticks N\n\n"
               "Plays the module for N ticks on a present synthesiser and prints every write:\n"
               "'init RR VV' and 'init pit DDDD' from starting, 'T RR VV' and 'T pit DDDD'\n"
               "during tick T (from 1), 'stop pit DDDD' and 'stop RR VV' from stopping.\n");
  return out == stdout ? 0 : 2;
}

// Accepts decimal digits only. The end check refuses trailing text: "12x" parses as 12 but stops
// at the x. An empty string, "-1" and 4294967296, one past the 32-bit range, are refused as well,
// while 0 is allowed.
std::optional<std::uint32_t> parseCount(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int logCommand(Arguments args) {
  std::optional<std::string> file;
  std::optional<std::uint32_t> ticks;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") return logUsage(stdout);
    // A --ticks without a value after it fails this test and, because of its dashes, the file test
    // too, so it ends in the usage text. If the option is repeated, the last value counts.
    if (args[i] == "--ticks" && i + 1 < args.size()) {
      ticks = parseCount(args[++i]);
      if (!ticks) {
        fail("log", "--ticks wants a whole number of ticks");
        return 2;
      }
    } else if (!file && !args[i].starts_with("--")) {
      file = std::string(args[i]);
    } else {
      return logUsage(stderr);
    }
  }
  // The file and the tick count may come in either order, but both are required.
  if (!file || !ticks) return logUsage(stderr);

  const auto bytes = readInput("log", *file);
  if (!bytes) return 1;
  if (const auto problem = music::moduleProblem(*bytes))
    return fail("log", *file + ": not a playable module: " + std::string(*problem));
  // Must come before the first write to std::cout; afterwards, output through printf and std::cout
  // is no longer kept in order.
  std::ios::sync_with_stdio(false);  // a long log: std::cout's own buffer; checked as main returns
  music::writeRegisterLog(*bytes, *ticks, std::cout);
  return 0;
}

}  // namespace bravik::tools
