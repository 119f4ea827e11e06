#include "window/window_machine.h"

#include <filesystem>
#include <optional>
#include <string>

#include "host/program_ending.h"

namespace bravik::window {

WindowMachine::WindowMachine(VgaFonts fonts, WindowOptions options)
    : session_(video_, std::move(fonts), options),
      clock_(session_),
      files_(std::filesystem::current_path(), options.codePage),
      ansi_(video_),
      sound_(host::openSoundDevice()),
      machine_{video_, session_, clock_, random_, files_, ansi_, programs_, serial_, *sound_, *sound_} {}

WindowMachine::~WindowMachine() {
  // No tick may reach a music player that is gone.
  sound_->setHandler(nullptr);
  sound_.reset();
}

int runOnWindowMachine(const std::function<void(platform::Machine&)>& program, VgaFonts fonts, WindowOptions options) {
  std::optional<WindowMachine> window;
  window.emplace(std::move(fonts), options);  // a WindowError leaves before anything ran
  const host::ProgramEnding ending = host::runToEnding([&] { program(window->machine()); });
  window.reset();
  return host::finish(ending);
}

}  // namespace bravik::window
