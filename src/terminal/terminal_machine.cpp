#include "terminal/terminal_machine.h"

#include <cstdlib>
#include <filesystem>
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

RealMachine::RealMachine(const TerminalOptions& options)
    : session_(terminal_, video_, environmentColourDepth(), options.codePage),
      clock_(session_),
      files_(std::filesystem::current_path(), options.codePage),
      ansi_(video_),
      sound_(host::openSoundDevice()),
      machine_{video_, session_, clock_, random_, files_, ansi_, programs_, serial_, *sound_, *sound_} {}

RealMachine::~RealMachine() {
  // No tick may reach a music player that is gone; then the sound stops before the terminal
  // is given back.
  sound_->setHandler(nullptr);
  sound_.reset();
}

int sayTerminalNeeded() {
  std::cerr << "bravik: standard input and output must be a terminal\n";
  return 1;
}

int runOnRealMachine(const std::function<void(platform::Machine&)>& program, const TerminalOptions& options) {
  if (!standardStreamsAreTerminals()) return sayTerminalNeeded();
  const host::ProgramEnding ending = host::runToEnding([&program, &options] {
    RealMachine real(options);
    program(real.machine());
  });
  // The machine, and with it the terminal, is restored by now.
  return host::finish(ending);
}

}  // namespace bravik::terminal
