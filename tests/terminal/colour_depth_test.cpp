// The colour depth a terminal is guessed to have.
#include "terminal/colour_depth.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/environment.h"

namespace bravik::terminal {
namespace {

// The rows fix which variable wins. BRAVIK_COLOURS overrules the rest in both directions: "16"
// holds back a terminal that announces true colour, and "24bit" lifts a plain one. Variables such
// as VTE_VERSION or WT_SESSION raise what TERM alone would give, and an empty environment falls
// back to 16 colours.
TEST(ColourDepth, GuessedFromTheEnvironment) {
  const std::vector<std::pair<test_support::Environment, ColourDepth>> table{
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
    const test_support::Environment& env = row.first;
    const ColourDepth expected = row.second;
    // The lookup refers to the row's map, which stays in the table for the whole call. The map is
    // printed on failure, since the rows have no names.
    EXPECT_EQ(detectColourDepth(test_support::lookupIn(env)), expected) << ::testing::PrintToString(env);
  }
}

}  // namespace
}  // namespace bravik::terminal
