/*
 * Picks a colour depth by testing environment variables in order, the first match deciding. The
 * user's override comes first, then signs of 24-bit colour, then of 256 colours, with 16 as the
 * fallback.
 */
#include "terminal/colour_depth.h"

#include <cstdlib>
#include <string_view>

namespace bravik::terminal {
namespace {

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

}  // namespace

ColourDepth detectColourDepth(const std::function<const char*(const char*)>& variable) {
  // Unset and empty variables both read as empty text, which matches none of the names below.
  const auto get = [&variable](const char* name) -> std::string_view {
    const char* v = variable(name);
    return v ? std::string_view(v) : std::string_view();
  };
  // An unrecognised value is ignored and the guess goes on.
  const std::string_view wanted = get("BRAVIK_COLOURS");
  if (wanted == "24bit" || wanted == "truecolor") return ColourDepth::trueColour;
  if (wanted == "256") return ColourDepth::xterm256;
  if (wanted == "16") return ColourDepth::ansi16;

  const std::string_view colorterm = get("COLORTERM");
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::trueColour;
  const std::string_view term = get("TERM");
  if (term.ends_with("-direct") || contains(term, "truecolor") || contains(term, "24bit"))
    return ColourDepth::trueColour;
  const std::string_view program = get("TERM_PROGRAM");
  if (program == "iTerm.app" || program == "WezTerm" || program == "vscode" || program == "ghostty")
    return ColourDepth::trueColour;
  // For the first two, being set is enough, whatever the value.
  if (variable("WT_SESSION") || variable("KITTY_WINDOW_ID") || term == "xterm-kitty" || term == "alacritty" ||
      term.starts_with("foot"))
    return ColourDepth::trueColour;
  if (const char* vte = variable("VTE_VERSION"); vte && std::atoi(vte) >= 3600) return ColourDepth::trueColour;
  // Must stay below the 24-bit tests, since many terminals capable of it also report a 256color
  // TERM.
  if (contains(term, "256color") || program == "Apple_Terminal") return ColourDepth::xterm256;
  return ColourDepth::ansi16;
}

}  // namespace bravik::terminal
