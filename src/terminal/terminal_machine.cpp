/*
 * Builds the machine a program runs on in the terminal, runs the program, and turns the way it
 * ended into an exit status. Both standard streams are checked before the machine is built, so a
 * redirected run leaves the terminal untouched.
 */
#include "terminal/terminal_machine.h"

#include <cstdlib>
#include <iostream>

#include "host/program_ending.h"
#include "platform/exit.h"
#include "terminal/colour_depth.h"

namespace bravik::terminal {
namespace {

ColourDepth environmentColourDepth() {
  return detectColourDepth([](const char* name) { return std::getenv(name); });
}

}  // namespace

// session_ gets terminal_ and video_, and host_ gets session_, so the header's declaration order
// must keep each ahead of its user.
TerminalMachine::TerminalMachine(const TerminalOptions& options)
    : session_(terminal_, video_, environmentColourDepth(), options.codePage, options.charset, options.panel),
      host_(video_, session_, options.codePage) {}

int sayTerminalNeeded() {
  std::cerr << "bravik: standard input and output must be a terminal\n";
  return 1;
}

int runOnTerminalMachine(const std::function<void(platform::Machine&)>& program, const TerminalOptions& options) {
  if (!standardStreamsAreTerminals()) return sayTerminalNeeded();
  const host::ProgramEnding ending = host::runToEnding([&program, &options] {
    TerminalMachine real(options);
    program(real.machine());
  });
  // The machine, and with it the terminal, is restored by now.
  return host::finish(ending);
}

}  // namespace bravik::terminal
