#pragma once
// How many colours the terminal shows, guessed from the environment (COLORTERM, TERM and the
// variables known terminals set). BRAVIK_COLOURS = 24bit, 256 or 16 overrides the guess.
#include <functional>

#include "terminal/renderer.h"

namespace bravik::terminal {

// `variable` gives an environment variable's value, or nullptr when it is not set.
ColourDepth detectColourDepth(const std::function<const char*(const char*)>& variable);

}  // namespace bravik::terminal
