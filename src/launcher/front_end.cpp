#include "platform/window/front_end.h"

#include <iostream>
#include <span>

#include "platform/posix/real_machine.h"
#include "platform/posix/terminal.h"
#include "platform/window/command_line.h"
#include "platform/window/screenshot_keyboard.h"
#include "platform/window/window_machine.h"

namespace bravik::platform {
namespace {

// The status of a wrong command line, as command-line programs have it.
constexpr int usageStatus = 2;

std::function<void(Machine&)> withScreenshots(const std::function<void(Machine&)>& program, const CommandLine& line,
                                              const VgaFonts& fonts) {
  if (!line.screenshot) return program;
  return [program, fonts, file = *line.screenshot](Machine& m) {
    ScreenshotKeyboard keyboard(m.keyboard, m.video, fonts, file);
    Machine shot{m.video, keyboard, m.clock, m.random, m.files, m.standardOutput, m.programs, m.serial, m.timer, m.opl2};
    program(shot);
  };
}

}  // namespace

int runFrontEnd(int argc, const char* const* argv, const std::function<void(Machine&)>& program) {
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
                          (line.frontEnd == FrontEnd::automatic && !standardStreamsAreTerminals());
  std::string why;
  std::optional<VgaFonts> fonts;
  if (wantWindow || line.screenshot) fonts = findVgaFonts(why);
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
        return runOnWindowMachine(game, *fonts, WindowOptions{line.integerScaling, line.fullScreen});
      } catch (const WindowError& error) {
        std::cerr << "bravik: " << error.what() << "\nbravik: playing in the terminal instead\n";
      }
    }
  }
  return runOnRealMachine(game);
}

}  // namespace bravik::platform
