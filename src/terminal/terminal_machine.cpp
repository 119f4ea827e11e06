#include "platform/posix/real_machine.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/exit.h"
#include "platform/posix/colour_depth.h"
#include "platform/posix/program_ending.h"

namespace bravik::platform {
namespace {

ColourDepth environmentColourDepth() {
  return detectColourDepth([](const char* name) { return std::getenv(name); });
}

// The terminal's signal handlers restore it on Ctrl-C, SIGTERM and the rest; the audio library
// must not put its own in their place.
bool keepSignalsFromTheAudioLibrary() { return ::setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0) == 0; }

}  // namespace

RealMachine::RealMachine()
    : signalsKept_(keepSignalsFromTheAudioLibrary()),
      session_(terminal_, video_, environmentColourDepth()),
      clock_(session_),
      files_(std::filesystem::current_path()),
      ansi_(video_),
      sound_(openSoundDevice()),
      machine_{video_, session_, clock_, random_, files_, ansi_, programs_, serial_, *sound_, *sound_} {}

RealMachine::~RealMachine() {
  // No tick may reach a music player that is gone; then the sound stops before the terminal
  // is given back.
  sound_->setHandler(nullptr);
  sound_.reset();
}

int runOnRealMachine(const std::function<void(Machine&)>& program) {
  if (!standardStreamsAreTerminals()) {
    std::cerr << "bravik: standard input and output must be a terminal\n";
    return 1;
  }
  const ProgramEnding ending = runToEnding([&program] {
    RealMachine real;
    program(real.machine());
  });
  // The machine, and with it the terminal, is restored by now.
  return finish(ending);
}

}  // namespace bravik::platform
