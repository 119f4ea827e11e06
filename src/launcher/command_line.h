#pragma once
// The bravik program's command line: which front end shows the game, and screenshots.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/code_page.h"

namespace bravik::launcher {

enum class FrontEnd { automatic, terminal, window };

struct CommandLine {
  FrontEnd frontEnd = FrontEnd::automatic;  // automatic: the terminal when there is one
  bool integerScaling = false;
  bool fullScreen = false;
  std::optional<std::filesystem::path> screenshot;
  std::optional<platform::CodePage> codePage;   // nothing: the locale's
  std::optional<std::filesystem::path> folder;  // the game folder; nothing: see game_folder.h
  // Party mode: the phones join over the network (src/party).
  bool party = false;
  std::string partyAddress = "0.0.0.0";  // where the host listens
  std::uint16_t partyPort = 8642;
  std::string partyOrigin;  // the origin of a reverse proxy in front of the host; empty: none
  bool help = false;
  bool version = false;
  std::string error;  // not empty: the command line is wrong; the message says how
};

// The same options in every build; what a build without the window does with its options is
// the front end's choice.
CommandLine parseCommandLine(std::span<const char* const> arguments);  // without the program name

std::string usageText(bool windowBuilt);
std::string versionText(bool windowBuilt);

}  // namespace bravik::launcher
