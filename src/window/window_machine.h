#pragma once
// The window machine: the real machine of the terminal front end with an SDL window in place
// of the terminal. Files, random numbers and the sound card are the same as there.
#include <functional>
#include <memory>

#include "platform/ansi_driver.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/posix/sound.h"
#include "platform/posix/system_clock.h"
#include "platform/posix/stand_ins.h"
#include "platform/posix/system_random.h"
#include "platform/video.h"
#include "platform/window/window_session.h"

namespace bravik::platform {

class WindowMachine {
 public:
  // Opens the window (throws WindowError) and the sound device.
  WindowMachine(VgaFonts fonts, WindowOptions options);
  ~WindowMachine();
  WindowMachine(const WindowMachine&) = delete;
  WindowMachine& operator=(const WindowMachine&) = delete;

  Machine& machine() { return machine_; }
  WindowSession& session() { return session_; }

 private:
  VideoState video_;
  WindowSession session_;
  SystemClock clock_;
  SystemRandom random_;
  DosFiles files_;
  AnsiDriver ansi_;
  BuiltInAnsiPrograms programs_;
  NoSerialDriver serial_;
  std::unique_ptr<SoundDevice> sound_;
  Machine machine_;
};

// Runs the program in the window and returns the exit status, as runOnRealMachine does for
// the terminal: 0 when it returns, ProgramExit's status (its report on stderr), 130 when the
// window is closed or Ctrl+C pressed. Throws WindowError, before the program starts, when no
// window can be opened.
int runOnWindowMachine(const std::function<void(Machine&)>& program, VgaFonts fonts, WindowOptions options);

}  // namespace bravik::platform
