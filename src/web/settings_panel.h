#pragma once
// The page's settings panel: bravik.cfg in the browser's storage shown and changed field by
// field, with the game's own record and the checks of bravik-cfg. The game reads the file
// once, at its start, so a change counts from the next game. Text is in the page's code page,
// as the game types and shows it.
#include <span>
#include <string>

#include "platform/code_page.h"
#include "web/stored_files.h"

namespace bravik::web {

struct PanelView {
  bool ok = false;
  std::string message;  // what happened, or why nothing changed
  std::string fields;   // one "field=value" per line, each a valid assignment, in record order
  std::string text;     // the settings as bravik-cfg shows them
};

// The stored settings, or the defaults the game uses without a file.
PanelView showStoredSettings(KeyValueStore& store, platform::CodePage codePage);
// Applies every "field=value" or none (the first refused one gives the reason); creates the
// file when missing.
PanelView changeStoredSettings(KeyValueStore& store, std::span<const std::string> assignments,
                               platform::CodePage codePage);
// Writes the defaults.
PanelView storeDefaultSettings(KeyValueStore& store, platform::CodePage codePage);

}  // namespace bravik::web
