#pragma once
// The window machine: the terminal machine with an SDL window in place of the terminal. Files,
// random numbers and the sound card are the same as there.
#include <functional>

#include "host/desktop_machine.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "window/session.h"

namespace bravik::window {

class WindowMachine {
 public:
  // Opens the window (throws WindowError) and the sound device.
  WindowMachine(VgaFonts fonts, WindowOptions options);
  WindowMachine(const WindowMachine&) = delete;
  WindowMachine& operator=(const WindowMachine&) = delete;

  platform::Machine& machine() { return host_.machine(); }
  WindowSession& session() { return session_; }

 private:
  platform::VideoState video_;
  WindowSession session_;
  host::DesktopMachine host_;  // last: its sound stops before the window closes
};

// Runs the program in the window and returns the exit status, as runOnTerminalMachine does for
// the terminal: 0 when it returns, ProgramExit's status (its report on stderr), 130 when the
// window is closed or Ctrl+C pressed. Throws WindowError, before the program starts, when no
// window can be opened.
int runOnWindowMachine(const std::function<void(platform::Machine&)>& program, VgaFonts fonts,
                       WindowOptions options);

}  // namespace bravik::window
