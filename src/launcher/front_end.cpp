#include "launcher/front_end.h"

#include <iostream>
#include <span>

#include "launcher/command_line.h"
#include "terminal/controlling_terminal.h"
#include "terminal/terminal_machine.h"
#include "window/screenshot_keyboard.h"
#include "window/window_machine.h"

namespace bravik::launcher {
namespace {

// The status of a wrong command line, as command-line programs have it.
constexpr int usageStatus = 2;

using Program = std::function<void(platform::Machine&)>;

Program withScreenshots(const Program& program, const CommandLine& line,
                        const window::VgaFonts& fonts) {
  if (!line.screenshot) return program;
  return [program, fonts, file = *line.screenshot](platform::Machine& m) {
    window::ScreenshotKeyboard keyboard(m.keyboard, m.video, fonts, file);
    platform::Machine shot{m.video, keyboard, m.clock, m.random, m.files, m.standardOutput, m.programs, m.serial, m.timer, m.opl2};
    program(shot);
  };
}

}  // namespace

int runFrontEnd(int argc, const char* const* argv, const Program& program) {
  const auto arguments = std::span(argv, static_cast<std::size_t>(argc)).subspan(argc > 0 ? 1 : 0);
  const CommandLine line = parseCommandLine(arguments);
  if (!line.error.empty()) {
    std::cerr << "bravik: " << line.error << "\nTry 'bravik --help'.\n";
    return usageStatus;
  }
  if (line.help) {
    std::cout << usageText();
    return 0;
  }
  if (line.version) {
    std::cout << versionText();
    return 0;
  }
  const bool wantWindow = line.frontEnd == FrontEnd::window ||
                          (line.frontEnd == FrontEnd::automatic && !terminal::standardStreamsAreTerminals());
  std::string why;
  std::optional<window::VgaFonts> fonts;
  if (wantWindow || line.screenshot) fonts = window::findVgaFonts(why);
  if (line.screenshot && !fonts) {
    std::cerr << "bravik: cannot take screenshots: " << why << '\n';
    return 1;
  }
  const auto game = fonts ? withScreenshots(program, line, *fonts) : program;
  if (wantWindow) {
    if (!fonts) {
      std::cerr << "bravik: " << why << "\nbravik: playing in the terminal instead\n";
    } else {
      try {
        return window::runOnWindowMachine(game, *fonts, window::WindowOptions{line.integerScaling, line.fullScreen});
      } catch (const window::WindowError& error) {
        std::cerr << "bravik: " << error.what() << "\nbravik: playing in the terminal instead\n";
      }
    }
  }
  return terminal::runOnRealMachine(game);
}

}  // namespace bravik::launcher
