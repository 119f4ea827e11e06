#include "launcher/front_end.h"

#include <cstdlib>
#include <iostream>
#include <span>

#include "launcher/command_line.h"
#include "launcher/front_end_choice.h"
#include "launcher/game_folder.h"
#include "launcher/party_start.h"
#include "launcher/window_start.h"
#include "platform/shown_text.h"
#include "terminal/controlling_terminal.h"
#include "terminal/terminal_machine.h"

namespace bravik::launcher {
namespace {

// The status of a wrong command line, as command-line programs have it.
constexpr int usageStatus = 2;

void sayTerminalInstead(const std::string& why) {
  std::cerr << "bravik: " << platform::shownName(why) << "\nbravik: playing in the terminal instead\n";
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
    std::cout << usageText(windowBuilt());
    return 0;
  }
  if (line.version) {
    std::cout << versionText(windowBuilt());
    return 0;
  }
  const auto environment = [](const char* name) { return std::getenv(name); };
  const platform::CodePage codePage = line.codePage.value_or(platform::localeCodePage(environment));
  // A screenshot named on the command line is where the user stood, not in the game folder.
  std::error_code ignored;
  const auto screenshot =
      line.screenshot ? std::optional(std::filesystem::absolute(*line.screenshot, ignored)) : std::nullopt;
  // The front end, and whether the game can be shown at all, is settled before the game folder
  // is made or filled: a bravik started without a terminal or display (from cron, say) leaves
  // no folder behind.
  const Surroundings around{windowBuilt(), terminal::standardStreamsAreTerminals(), displayNamed(environment)};
  const FrontEndChoice choice = chooseFrontEnd(line.frontEnd, around);
  if (!choice.notice.empty()) sayTerminalInstead(choice.notice);
  if (choice.frontEnd == FrontEnd::terminal && !around.terminal) return terminal::sayTerminalNeeded();
  const GameFolder folder = chooseGameFolder(line.folder, folderSurroundings(environment));
  if (!folder.missing.empty()) {
    std::cerr << "bravik: " << folder.missing << '\n';
    return 1;
  }
  if (const auto problem = enterGameFolder(folder)) {
    // The folder comes from the command line or the environment, the reason may name a file.
    std::cerr << "bravik: cannot play in " << platform::shownName(folder.folder.string()) << ": "
              << platform::shownName(*problem) << '\n';
    return 1;
  }
  Program game = program;
  if (screenshot) {
    std::string why;
    auto shot = withScreenshots(program, *screenshot, codePage, why);
    if (!shot) {
      std::cerr << "bravik: cannot take screenshots: " << platform::shownName(why) << '\n';
      return 1;
    }
    game = std::move(*shot);
  }
  // The party wraps the front end's machine itself (its keyboard, its screen), outside the
  // screenshots, so that a screenshot sees the phones' keys too.
  std::unique_ptr<party::Party> party;
  std::unique_ptr<host::SidePanel> panel;  // the room, shown beside the PC's screen
  if (line.party) {
    std::string why;
    party = startParty(line, codePage, environment, why);
    if (!party) {
      std::cerr << "bravik: cannot start the party: " << platform::shownName(why) << '\n';
      return 1;
    }
    game = partyProgram(*party, game);
    panel = partyPanel(*party, codePage);
  }
  if (choice.frontEnd == FrontEnd::window) {
    std::string why;
    if (const auto status = playInWindow(game, line, codePage, panel.get(), why)) return *status;
    sayTerminalInstead(why);
  }
  return terminal::runOnTerminalMachine(
      game,
      terminal::TerminalOptions{codePage, terminal::TerminalCharset::fromEnvironment(environment), panel.get()});
}

}  // namespace bravik::launcher
