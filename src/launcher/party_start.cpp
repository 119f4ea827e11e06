/*
 * Finds the folder of the phones' page, starts the party on it, and wraps a program so that the
 * party plays it. When the start fails for want of a page or with a PartyError, the caller gets
 * null and the reason in why, before any front end has taken the screen.
 */
#include "launcher/party_start.h"

#include <iostream>

#include "party/party_panel.h"

#ifndef BRAVIK_DATA_FROM_BIN
#define BRAVIK_DATA_FROM_BIN "../share/bravik"
#endif

namespace bravik::launcher {
namespace fs = std::filesystem;

namespace {

bool holdsPage(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / "protocol.json", ec);
}

}  // namespace

std::optional<fs::path> partyPageFolder(const std::function<const char*(const char*)>& environment) {
  // Taken as it stands, without the protocol.json test below: a wrong folder here is not passed
  // over for those beside the program.
  if (const char* named = environment("BRAVIK_PARTY_PAGE"); named != nullptr && *named != 0)
    return fs::path(named);
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  for (const fs::path& candidate : {program.parent_path() / "party",
                                    (program.parent_path() / BRAVIK_DATA_FROM_BIN / "party").lexically_normal()})
    if (holdsPage(candidate)) return candidate;
  return std::nullopt;
}

std::unique_ptr<party::Party> startParty(const CommandLine& line, platform::CodePage codePage,
                                         const std::function<const char*(const char*)>& environment,
                                         std::string& why) {
  const auto page = partyPageFolder(environment);
  if (!page) {
    why = "the phones' page was not found (party/ beside the program, or share/bravik/party)";
    return nullptr;
  }
  party::PartyOptions options;
  options.address = line.partyAddress;
  options.port = line.partyPort;
  options.origin = line.partyOrigin;
  options.pageFolder = *page;
  options.codePage = codePage;
  try {
    auto party = std::make_unique<party::Party>(std::move(options));
    // Before the front end takes the screen: the link, for whoever started the host (and the
    // tests, which learn a port chosen with --party-port 0 from it).
    std::cerr << "party: " << party->joinInfo().url << std::endl;
    return party;
  } catch (const party::PartyError& error) {
    why = error.what();
    return nullptr;
  }
}

std::unique_ptr<host::SidePanel> partyPanel(party::Party& party, platform::CodePage codePage) {
  return std::make_unique<party::PartyPanel>(party, codePage);
}

Program partyProgram(party::Party& party, const Program& program) {
  // The program is held by copy, so runFrontEnd may assign the result over the very program it
  // passed in. The party is held by reference and must outlive the returned function.
  return [&party, program](platform::Machine& machine) { party.play(machine, program); };
}

}  // namespace bravik::launcher
