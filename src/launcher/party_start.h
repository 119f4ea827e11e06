#pragma once
// Party mode's part of the program's start: where the phones' page is, the server started on
// the command line's address and port, and the program wrapped so that the phones play it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/side_panel.h"
#include "launcher/command_line.h"
#include "launcher/window_start.h"
#include "party/party.h"

namespace bravik::launcher {

// The page's folder: $BRAVIK_PARTY_PAGE when set, else party/ beside the program (the build's,
// and make play's), else the installed share/bravik/party.
std::optional<std::filesystem::path> partyPageFolder(const std::function<const char*(const char*)>& environment);

// The party of the command line, listening; nothing, with `why` set, when it cannot be had.
std::unique_ptr<party::Party> startParty(const CommandLine& line, platform::CodePage codePage,
                                         const std::function<const char*(const char*)>& environment,
                                         std::string& why);

// The room as the front ends' side panel: how to join, who is connected.
std::unique_ptr<host::SidePanel> partyPanel(party::Party& party, platform::CodePage codePage);

// The program played by the party's phones as well as the keyboard, game after game.
Program partyProgram(party::Party& party, const Program& program);

}  // namespace bravik::launcher
