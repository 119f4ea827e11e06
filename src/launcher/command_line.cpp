/*
 * Turns the program's arguments into a CommandLine and builds the help and version texts. One loop
 * walks the arguments by index; an option with a value is recognised in both spellings by
 * isOption, then read by optionValue, which may move that index past a separate value. The first
 * error ends the loop and travels back in the result, so nothing here prints or exits. The choice
 * between terminal and window is settled after the loop.
 */
#include "launcher/command_line.h"

#include <string_view>

#include "platform/shown_text.h"

#ifndef BRAVIK_VERSION
// Applies only when the build defines no version. It has to be a string literal, because
// versionText joins it to the literal before it.
#define BRAVIK_VERSION "4.2"
#endif

namespace bravik::launcher {
namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE"; empty when it has none.
std::string_view optionValue(std::string_view name, std::span<const char* const> arguments, std::size_t& i) {
  const std::string_view a = arguments[i];
  // isOption has already matched the name, so an '=' right behind it marks the joined form.
  // "--folder=" yields an empty value here and does not go on to the next argument.
  if (a.size() > name.size() && a[name.size()] == '=') return a.substr(name.size() + 1);
  // Moves the caller's index onto the value, so that the loop's own step passes it: with
  // "--folder" at 3, i becomes 4 and parsing resumes at 5.
  if (i + 1 < arguments.size()) return arguments[++i];
  return {};
}

// The '=' must follow the name directly: "--folder=x" matches "--folder", while "--folders" does
// not and ends up as an unknown option.
bool isOption(std::string_view name, std::string_view a) {
  return a == name || (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=');
}

std::optional<std::uint16_t> portNumber(std::string_view text) {
  // Five digits keep the sum at 99999 or less, so it cannot overflow. Without the test for empty
  // text, a missing number would pass as port 0.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Has to come before the narrowing cast, which would turn 65536 into 0, the request for any free
  // port.
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// scheme://host[:port], nothing after: what a browser sends as its Origin.
bool validOrigin(std::string_view origin) {
  const auto schemeEnd = origin.find("://");
  if (schemeEnd == std::string_view::npos) return false;
  const std::string_view scheme = origin.substr(0, schemeEnd);
  const std::string_view rest = origin.substr(schemeEnd + 3);
  if (scheme != "http" && scheme != "https") return false;
  if (rest.empty() || rest.size() > 255) return false;
  // Colons and brackets are let in for ports and IPv6 hosts, as in [::1]:8443. The slash is not,
  // so even a lone one at the end makes the origin invalid.
  for (const char c : rest)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == ':' || c == '[' || c == ']'))
      return false;
  return true;
}

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool terminal = false;
  bool window = false;
  // Stopping at the first error keeps its message from being replaced by a later one. Help and
  // version do not stop the loop, so "--help --nonsense" returns both the help flag and an error.
  for (std::size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
    const std::string_view a = arguments[i];
    if (a == "--window" || a == "-w") window = true;
    else if (a == "--terminal" || a == "-t") terminal = true;
    else if (a == "--integer-scaling") line.integerScaling = true;
    else if (a == "--full-screen" || a == "--fullscreen") line.fullScreen = true;
    else if (a == "--help" || a == "-h") line.help = true;
    else if (a == "--version" || a == "-V") line.version = true;
    else if (isOption("--screenshot", a)) {
      const std::string_view file = optionValue("--screenshot", arguments, i);
      if (file.empty()) line.error = "--screenshot needs a file name";
      else line.screenshot = std::filesystem::path(file);
    } else if (isOption("--folder", a)) {
      const std::string_view folder = optionValue("--folder", arguments, i);
      if (folder.empty()) line.error = "--folder needs a folder";
      else line.folder = std::filesystem::path(folder);
    } else if (isOption("--codepage", a)) {
      const std::string_view number = optionValue("--codepage", arguments, i);
      line.codePage = platform::CodePage::numbered(number);
      if (!line.codePage) line.error = "--codepage takes 437 or 865, not '" + platform::shownName(number) + "'";
    } else if (a == "--party") {
      line.party = true;
    } else if (isOption("--party-address", a)) {
      line.partyAddress = std::string(optionValue("--party-address", arguments, i));
      if (line.partyAddress.empty()) line.error = "--party-address needs an address";
    } else if (isOption("--party-port", a)) {
      // A missing value arrives as empty text, which portNumber refuses, so it gets the same
      // message as a malformed number.
      const auto port = portNumber(optionValue("--party-port", arguments, i));
      if (!port) line.error = "--party-port takes a port number from 0 (any free one) to 65535";
      else line.partyPort = *port;
    } else if (isOption("--party-origin", a)) {
      line.partyOrigin = std::string(optionValue("--party-origin", arguments, i));
      if (!validOrigin(line.partyOrigin))
        line.error = "--party-origin takes an origin such as https://party.example.org";
    } else {
      line.error = "unknown option " + platform::shownName(a);
    }
  }
  // Tested after the loop so that the order of the two options does not matter; an error found
  // earlier keeps its message. With neither option given, frontEnd stays automatic.
  if (line.error.empty() && terminal && window) line.error = "--window and --terminal exclude each other";
  if (window) line.frontEnd = FrontEnd::window;
  if (terminal) line.frontEnd = FrontEnd::terminal;
  return line;
}

std::string usageText(bool windowBuilt) {
  std::string text =
      "Usage: bravik [OPTION]...\n"
      "The party drinking game for two to four players, with its AdLib music.\n"
      "Files (bravik.cfg, HighScore.Lst, Ansi.dat, the .amd songs) are those of the game folder:\n"
      "the current one when it holds them; for an installed bravik started elsewhere, the\n"
      "player's own ($XDG_DATA_HOME/bravik-player, ~/.local/share/bravik-player), filled on\n"
      "first start; the high scores and settings of $XDG_DATA_HOME/bravik, where earlier\n"
      "versions played, come along then.\n"
      "\n"
      "  -t, --terminal         play in this terminal (the default when there is one)\n"
      "  -w, --window           play in a window that looks like the PC's VGA screen\n"
      "                         (the default when there is no terminal)\n"
      "      --integer-scaling  in the window: every line of the picture equally tall\n"
      "      --full-screen      in the window: start in full screen (Alt+Enter toggles)\n"
      "      --screenshot FILE  write the screen to the PNG file FILE each time the game\n"
      "                         waits for a key, so it always holds what was last shown\n"
      "      --folder DIR       play in the game folder DIR (made and filled when needed)\n"
      "      --codepage 437|865 the DOS code page of the letters typed and shown: 865 is the\n"
      "                         Nordic one (with \u00f8 and \u00d8); the default is 865 where the\n"
      "                         locale is Danish or Norwegian, else 437\n"
      "      --party            party mode: every player's phone is their controller; phones\n"
      "                         on the same network join through the link or QR code shown\n"
      "      --party-address ADDR  where the phones reach the host (default 0.0.0.0: every\n"
      "                         address of this computer; 127.0.0.1: this computer only)\n"
      "      --party-port PORT  the port of the phones' page and socket (default 8642; 0: any\n"
      "                         free port, which the link printed at the start names)\n"
      "      --party-origin URL the origin of an HTTPS reverse proxy or tunnel that serves the\n"
      "                         page to phones far away (https://party.example.org)\n"
      "  -h, --help             show this help and exit\n"
      "  -V, --version          show the version and exit\n"
      "\n"
      "Closing the window or pressing Ctrl+C ends the game at once (exit status 130).\n";
  // Both builds list the same options, since both parse them alike; only this note differs.
  if (!windowBuilt) text += "\nThis build has no window: it plays in the terminal, and takes no screenshots.\n";
  return text;
}

std::string versionText(bool windowBuilt) {
  return std::string("bravik " BRAVIK_VERSION) + (windowBuilt ? "\n" : " (without the window)\n");
}

}  // namespace bravik::launcher
