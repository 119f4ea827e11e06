// The colour depth a terminal is guessed to have.
#include "terminal/colour_depth.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bravik::terminal {
namespace {

TEST(ColourDepth, GuessedFromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  const std::vector<std::pair<Env, ColourDepth>> table{
      {{{"COLORTERM", "truecolor"}, {"TERM", "xterm-256color"}}, ColourDepth::trueColour},
      {{{"TERM", "xterm-256color"}}, ColourDepth::xterm256},
      {{{"TERM", "xterm-direct"}}, ColourDepth::trueColour},
      {{{"TERM", "xterm-256color"}, {"VTE_VERSION", "7200"}}, ColourDepth::trueColour},
      {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "Apple_Terminal"}}, ColourDepth::xterm256},
      {{{"TERM", "xterm"}, {"WT_SESSION", "x"}}, ColourDepth::trueColour},
      {{{"TERM", "xterm-kitty"}}, ColourDepth::trueColour},
      {{{"TERM", "linux"}}, ColourDepth::ansi16},
      {{{"TERM", "screen"}}, ColourDepth::ansi16},
      {{}, ColourDepth::ansi16},
      {{{"COLORTERM", "truecolor"}, {"BRAVIK_COLOURS", "16"}}, ColourDepth::ansi16},
      {{{"TERM", "linux"}, {"BRAVIK_COLOURS", "24bit"}}, ColourDepth::trueColour},
  };
  for (const auto& row : table) {
    const Env& env = row.first;
    const ColourDepth expected = row.second;
    const auto lookup = [&env](const char* name) -> const char* {
      const auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(detectColourDepth(lookup), expected) << ::testing::PrintToString(env);
  }
}

}  // namespace
}  // namespace bravik::terminal
