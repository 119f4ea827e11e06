/*
 * Settles the front end from the option and three facts found beforehand, opening nothing itself,
 * so a chosen window can still fail later.
 */
#include "launcher/front_end_choice.h"

namespace bravik::launcher {

FrontEndChoice chooseFrontEnd(FrontEnd asked, const Surroundings& around) {
  switch (asked) {
    case FrontEnd::terminal: return {FrontEnd::terminal, {}};
    case FrontEnd::window:
      if (!around.windowBuilt) return {FrontEnd::terminal, "this build has no window"};
      if (!around.display)
        return {FrontEnd::terminal,
                "no display to open a window on (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are not set)"};
      return {FrontEnd::window, {}};
    case FrontEnd::automatic: break;
  }
  // No notice even when neither can be had: runFrontEnd sees the terminal chosen without
  // around.terminal and ends with sayTerminalNeeded.
  if (!around.terminal && around.windowBuilt && around.display) return {FrontEnd::window, {}};
  return {FrontEnd::terminal, {}};
}

bool displayNamed(const std::function<const char*(const char*)>& environment) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = environment(name);
    // A variable set to the empty string counts as unset.
    if (value != nullptr && *value != 0) return true;
  }
  return false;
}

}  // namespace bravik::launcher
