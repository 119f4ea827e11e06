#pragma once
// The terminal machine: this computer's terminal, files, clock and sound card behind the PC's
// services. runOnTerminalMachine is what main calls.
#include <functional>

#include "host/desktop_machine.h"
#include "host/side_panel.h"
#include "platform/code_page.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "terminal/charset.h"
#include "terminal/controlling_terminal.h"
#include "terminal/session.h"

namespace bravik::terminal {

struct TerminalOptions {
  platform::CodePage codePage = platform::CodePage::cp437();  // what the terminal shows and types
  TerminalCharset charset = TerminalCharset::utf8();          // the bytes it takes for them
  // Shown before the game and wherever the terminal is larger than 80x25 (party mode's room).
  host::SidePanel* panel = nullptr;
};

class TerminalMachine {
 public:
  // Takes over the terminal (throws std::runtime_error when there is none) and opens the
  // sound device; files are those of the current directory.
  explicit TerminalMachine(const TerminalOptions& options);
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  platform::Machine& machine() { return host_.machine(); }

 private:
  platform::VideoState video_;
  Terminal terminal_;
  TerminalSession session_;
  host::DesktopMachine host_;  // last: its sound stops before the terminal is given back
};

// Says on standard error that the game needs a terminal; gives the status to end with, 1.
int sayTerminalNeeded();

// Runs the program on the terminal machine and returns the exit status: 0 when it returns,
// ProgramExit's status when it ends that way (its report printed on stderr once the terminal
// is restored), 130 after Ctrl-C, 1 when standard input or output is not a terminal.
int runOnTerminalMachine(const std::function<void(platform::Machine&)>& program,
                         const TerminalOptions& options = {});

}  // namespace bravik::terminal
