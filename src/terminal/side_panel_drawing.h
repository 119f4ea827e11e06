#pragma once
// The side panel (party mode's room) on the terminal: where it goes beside or below the PC's
// 80x25 screen, and its cells as bytes. Pure: only builds bytes. The panel is drawn between a
// save and a restore of the cursor, so that the screen's renderer, which keeps track of the
// cursor and the colours, finds them as it left them.
#include <optional>
#include <string>

#include "host/side_panel.h"
#include "platform/code_page.h"

namespace bravik::terminal {

struct PanelPlace {
  int top = 1;  // counted from 1, as the terminal does
  int left = 1;
  int columns = 0;
  int rows = 0;
  bool operator==(const PanelPlace&) const = default;
};

// Beside the screen when at least 20 columns are free, else below it when at least 3 rows are;
// nothing when the terminal is 80x25 or too little larger.
std::optional<PanelPlace> panelPlace(int terminalColumns, int terminalRows);

// The view's cells at the place, in the 16 ANSI colours.
std::string panelBytes(const host::PanelView& view, const PanelPlace& place, const platform::CodePage& codePage);

}  // namespace bravik::terminal
