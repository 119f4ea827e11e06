/*
 * Joins the window session to the desktop machine and runs a program on them, turning the way it
 * ended into an exit status.
 */
#include "window/window_machine.h"

#include <optional>
#include <string>

#include "host/program_ending.h"

namespace bravik::window {

WindowMachine::WindowMachine(VgaFonts fonts, WindowOptions options)
    : session_(video_, std::move(fonts), options), host_(video_, session_, options.codePage) {}

int runOnWindowMachine(const std::function<void(platform::Machine&)>& program, VgaFonts fonts,
                       WindowOptions options) {
  std::optional<WindowMachine> window;
  window.emplace(std::move(fonts), options);  // a WindowError leaves before anything ran
  const host::ProgramEnding ending = host::runToEnding([&] { program(window->machine()); });
  // Closes the window before finish deals with the ending.
  window.reset();
  return host::finish(ending);
}

}  // namespace bravik::window
