#pragma once
// The bravik program's entry: reads the command line and runs the game in the terminal or
// in the window.
#include <functional>

#include "platform/machine.h"

namespace bravik::launcher {

// Returns the exit status. Without options the terminal is used when standard input and
// output are one, else the window where there is a display; when the window cannot be had (no
// window in this build, no display, no font), a message says why and the terminal is used.
int runFrontEnd(int argc, const char* const* argv, const std::function<void(platform::Machine&)>& program);

}  // namespace bravik::launcher
