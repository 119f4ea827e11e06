#pragma once
// The window's part of the program's start. A build without the window has it too: it then
// says that there is no window.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/side_panel.h"
#include "launcher/command_line.h"
#include "platform/code_page.h"
#include "platform/machine.h"

namespace bravik::launcher {

using Program = std::function<void(platform::Machine&)>;

// True when this build has the window front end.
bool windowBuilt();

// The program with the screen, drawn in the code page, written to `file` at every key wait (either front end), or
// nothing with `why` set: no fonts, or no window in this build.
std::optional<Program> withScreenshots(const Program& program, const std::filesystem::path& file,
                                       platform::CodePage codePage, std::string& why);

// Plays in the window and gives the exit status; nothing, with `why` set, when no window could
// be opened (no fonts, no video driver) and nothing ran.
// `panel` (party mode's room, or nullptr) stands beside the PC's screen.
std::optional<int> playInWindow(const Program& program, const CommandLine& line, platform::CodePage codePage,
                                host::SidePanel* panel, std::string& why);

}  // namespace bravik::launcher
