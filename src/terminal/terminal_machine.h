#pragma once
// The real machine: this computer's terminal, files, clock and sound card behind the PC's
// services. runOnRealMachine is what main calls.
#include <functional>
#include <memory>

#include "host/dos_files.h"
#include "host/sound_device.h"
#include "host/stand_ins.h"
#include "host/system_clock.h"
#include "host/system_random.h"
#include "platform/ansi_driver.h"
#include "platform/code_page.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "terminal/controlling_terminal.h"
#include "terminal/session.h"

namespace bravik::terminal {

struct TerminalOptions {
  platform::CodePage codePage = platform::CodePage::cp437();  // what the terminal shows and types
};

class RealMachine {
 public:
  // Takes over the terminal (throws std::runtime_error when there is none) and opens the
  // sound device; files are those of the current directory.
  explicit RealMachine(const TerminalOptions& options);
  ~RealMachine();
  RealMachine(const RealMachine&) = delete;
  RealMachine& operator=(const RealMachine&) = delete;

  platform::Machine& machine() { return machine_; }

 private:
  platform::VideoState video_;
  Terminal terminal_;
  TerminalSession session_;
  host::SystemClock clock_;
  host::SystemRandom random_;
  host::DosFiles files_;
  platform::AnsiDriver ansi_;
  host::BuiltInAnsiPrograms programs_;
  host::NoSerialDriver serial_;
  std::unique_ptr<host::SoundDevice> sound_;
  platform::Machine machine_;
};

// Says on standard error that the game needs a terminal; gives the status to end with, 1.
int sayTerminalNeeded();

// Runs the program on the real machine and returns the exit status: 0 when it returns,
// ProgramExit's status when it ends that way (its report printed on stderr once the terminal
// is restored), 130 after Ctrl-C, 1 when standard input or output is not a terminal.
int runOnRealMachine(const std::function<void(platform::Machine&)>& program, const TerminalOptions& options = {});

}  // namespace bravik::terminal
