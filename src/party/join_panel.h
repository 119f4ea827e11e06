#pragma once
// What the host's panels show of the room, as text cells of the code page: how to join (the
// link, the room code, its QR code where there is room for it), and who is connected, each
// phone on a row of its own so that the panel can offer its removal there. Pure: the window
// and the terminal each draw these cells their own way.
#include <span>
#include <string>
#include <string_view>

#include "host/side_panel.h"
#include "party/party.h"
#include "platform/code_page.h"

namespace bravik::party {

struct PanelStyle {
  bool qrCode = true;           // draw the QR code when it fits
  std::string_view removeMark;  // shown at the end of each phone's row (the window's "[x]"), or empty
  std::string_view hint;        // one line under the list: how to remove a phone here
};

// The panel at `columns` x `rows` (both at least 1); what does not fit is left out from the
// bottom, the QR code first. A phone's row names it by its id (itemOnRow).
host::PanelView joinPanel(const JoinInfo& join, std::span<const Phone> phones, const platform::CodePage& codePage,
                          int columns, int rows, const PanelStyle& style);

// A phone's name in the code page: characters it has no form for are dropped, at most `most`.
std::string panelName(std::string_view utf8, const platform::CodePage& codePage, std::size_t most);

}  // namespace bravik::party
