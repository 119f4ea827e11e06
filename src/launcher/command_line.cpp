#include "launcher/command_line.h"

#include <string_view>

#ifndef BRAVIK_VERSION
#define BRAVIK_VERSION "4.2"
#endif

namespace bravik::launcher {

CommandLine parseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool terminal = false;
  bool window = false;
  for (std::size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
    const std::string_view a = arguments[i];
    if (a == "--window" || a == "-w") window = true;
    else if (a == "--terminal" || a == "-t") terminal = true;
    else if (a == "--integer-scaling") line.integerScaling = true;
    else if (a == "--full-screen" || a == "--fullscreen") line.fullScreen = true;
    else if (a == "--help" || a == "-h") line.help = true;
    else if (a == "--version" || a == "-V") line.version = true;
    else if (a == "--screenshot" || a.starts_with("--screenshot=")) {
      std::string_view file;
      if (a.starts_with("--screenshot=")) file = a.substr(13);
      else if (i + 1 < arguments.size()) file = arguments[++i];
      if (file.empty()) line.error = "--screenshot needs a file name";
      else line.screenshot = std::filesystem::path(file);
    } else {
      line.error = "unknown option " + std::string(a);
    }
  }
  if (line.error.empty() && terminal && window) line.error = "--window and --terminal exclude each other";
  if (window) line.frontEnd = FrontEnd::window;
  if (terminal) line.frontEnd = FrontEnd::terminal;
  return line;
}

std::string usageText(bool windowBuilt) {
  std::string text =
         "Usage: bravik [OPTION]...\n"
         "The party drinking game for two to four players, with its AdLib music.\n"
         "Files (bravik.cfg, HighScore.Lst, Ansi.dat, the .amd songs) are those of the current folder.\n"
         "\n"
         "  -t, --terminal         play in this terminal (the default when there is one)\n"
         "  -w, --window           play in a window that looks like the PC's VGA screen\n"
         "                         (the default when there is no terminal)\n"
         "      --integer-scaling  in the window: every line of the picture equally tall\n"
         "      --full-screen      in the window: start in full screen (Alt+Enter toggles)\n"
         "      --screenshot FILE  write the screen to the PNG file FILE each time the game\n"
         "                         waits for a key, so it always holds what was last shown\n"
         "  -h, --help             show this help and exit\n"
         "  -V, --version          show the version and exit\n"
         "\n"
         "Closing the window or pressing Ctrl+C ends the game at once (exit status 130).\n";
  if (!windowBuilt) text += "\nThis build has no window: it plays in the terminal, and takes no screenshots.\n";
  return text;
}

std::string versionText(bool windowBuilt) {
  return std::string("bravik " BRAVIK_VERSION) + (windowBuilt ? "\n" : " (without the window)\n");
}

}  // namespace bravik::launcher
