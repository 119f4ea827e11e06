#pragma once
// Which front end shows the game, from the command line and what the program finds around
// it: whether this build has the window, a terminal on standard input and output, a display.
// Pure, so that every case is a line of a table.
#include <functional>
#include <string>

#include "launcher/command_line.h"

namespace bravik::launcher {

struct Surroundings {
  bool windowBuilt = false;  // this build has the window front end
  bool terminal = false;     // standard input and output are a terminal
  bool display = false;      // a display is named (displayNamed)
};

struct FrontEndChoice {
  FrontEnd frontEnd = FrontEnd::terminal;  // terminal or window, never automatic
  std::string notice;                      // why the terminal plays when the window was asked for; else empty
};

// Without options: the terminal when there is one, else the window where it can be had, else
// the terminal (which then says that it must be a terminal).
FrontEndChoice chooseFrontEnd(FrontEnd asked, const Surroundings& around);

// A display counts only when the session names one (DISPLAY, WAYLAND_DISPLAY) or the user
// names SDL's video driver (SDL_VIDEODRIVER, offscreen and dummy included): left to itself,
// SDL falls back to a headless driver and opens a window nobody can see.
bool displayNamed(const std::function<const char*(const char*)>& environment);

}  // namespace bravik::launcher
