#pragma once
// The window machine: the real machine of the terminal front end with an SDL window in place
// of the terminal. Files, random numbers and the sound card are the same as there.
#include <functional>
#include <memory>

#include "host/dos_files.h"
#include "host/sound_device.h"
#include "host/stand_ins.h"
#include "host/system_clock.h"
#include "host/system_random.h"
#include "platform/ansi_driver.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "window/session.h"

namespace bravik::window {

class WindowMachine {
 public:
  // Opens the window (throws WindowError) and the sound device.
  WindowMachine(VgaFonts fonts, WindowOptions options);
  ~WindowMachine();
  WindowMachine(const WindowMachine&) = delete;
  WindowMachine& operator=(const WindowMachine&) = delete;

  platform::Machine& machine() { return machine_; }
  WindowSession& session() { return session_; }

 private:
  platform::VideoState video_;
  WindowSession session_;
  host::SystemClock clock_;
  host::SystemRandom random_;
  host::DosFiles files_;
  platform::AnsiDriver ansi_;
  host::BuiltInAnsiPrograms programs_;
  host::NoSerialDriver serial_;
  std::unique_ptr<host::SoundDevice> sound_;
  platform::Machine machine_;
};

// Runs the program in the window and returns the exit status, as runOnRealMachine does for
// the terminal: 0 when it returns, ProgramExit's status (its report on stderr), 130 when the
// window is closed or Ctrl+C pressed. Throws WindowError, before the program starts, when no
// window can be opened.
int runOnWindowMachine(const std::function<void(platform::Machine&)>& program, VgaFonts fonts, WindowOptions options);

}  // namespace bravik::window
