#pragma once
// The real machine: this computer's terminal, files, clock and sound card behind the PC's
// services. runOnRealMachine is what main calls.
#include <functional>
#include <memory>

#include "platform/ansi_driver.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/posix/sound.h"
#include "platform/posix/stand_ins.h"
#include "platform/posix/system_clock.h"
#include "platform/posix/system_random.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_session.h"
#include "platform/video.h"

namespace bravik::platform {

class RealMachine {
 public:
  // Takes over the terminal (throws std::runtime_error when there is none) and opens the
  // sound device; files are those of the current directory.
  RealMachine();
  ~RealMachine();
  RealMachine(const RealMachine&) = delete;
  RealMachine& operator=(const RealMachine&) = delete;

  Machine& machine() { return machine_; }

 private:
  [[maybe_unused]] bool signalsKept_;  // set first: before the sound device starts
  VideoState video_;
  Terminal terminal_;
  TerminalSession session_;
  SystemClock clock_;
  SystemRandom random_;
  DosFiles files_;
  AnsiDriver ansi_;
  BuiltInAnsiPrograms programs_;
  NoSerialDriver serial_;
  std::unique_ptr<SoundDevice> sound_;
  Machine machine_;
};

// Runs the program on the real machine and returns the exit status: 0 when it returns,
// ProgramExit's status when it ends that way (its report printed on stderr once the terminal
// is restored), 130 after Ctrl-C, 1 when standard input or output is not a terminal.
int runOnRealMachine(const std::function<void(Machine&)>& program);

}  // namespace bravik::platform
