/*
 * Gives the same three functions in two forms, chosen by BRAVIK_HAVE_WINDOW, so that callers need
 * no conditional code. With the window, both screenshots and play first need VGA fonts for the
 * code page.
 */
#include "launcher/window_start.h"

#if BRAVIK_HAVE_WINDOW
#include "window/screenshot_keyboard.h"
#include "window/window_machine.h"
#endif

namespace bravik::launcher {

#if BRAVIK_HAVE_WINDOW

bool windowBuilt() { return true; }

std::optional<Program> withScreenshots(const Program& program, const std::filesystem::path& file,
                                       platform::CodePage codePage, std::string& why) {
  auto fonts = window::findVgaFonts(codePage, why);
  if (!fonts) return std::nullopt;
  // The closure holds its own program, fonts and file name, so it can run after this call's
  // arguments are gone.
  return [program, fonts = std::move(*fonts), file](platform::Machine& m) {
    window::ScreenshotKeyboard keyboard(m.keyboard, m.video, fonts, file);
    // Only the keyboard is exchanged; the program's other devices are still those of m.
    platform::Machine shot{m.video,    keyboard, m.clock, m.random, m.files,    m.standardOutput,
                           m.programs, m.serial, m.timer, m.opl2,   m.questions};
    program(shot);
  };
}

std::optional<int> playInWindow(const Program& program, const CommandLine& line, platform::CodePage codePage,
                                host::SidePanel* panel, std::string& why) {
  auto fonts = window::findVgaFonts(codePage, why);
  if (!fonts) return std::nullopt;
  try {
    const window::WindowOptions options{line.integerScaling, line.fullScreen, codePage, panel};
    return window::runOnWindowMachine(program, std::move(*fonts), options);
  } catch (const window::WindowError& error) {
    // An empty result makes runFrontEnd play in the terminal, whereas a status ends the run.
    why = error.what();
    return std::nullopt;
  }
}

#else

namespace {
constexpr const char* noWindow = "this build has no window";
}  // namespace

bool windowBuilt() { return false; }

std::optional<Program> withScreenshots(const Program&, const std::filesystem::path&, platform::CodePage,
                                       std::string& why) {
  why = noWindow;
  return std::nullopt;
}

std::optional<int> playInWindow(const Program&, const CommandLine&, platform::CodePage, host::SidePanel*,
                                std::string& why) {
  why = noWindow;
  return std::nullopt;
}

#endif

}  // namespace bravik::launcher
