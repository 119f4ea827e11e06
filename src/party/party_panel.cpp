/*
 * Draws the joined phones as a side panel, taking a fresh list from the party at each call, so a
 * place is looked up in the list as it stands then.
 */
#include "party/party_panel.h"

#include "party/join_panel.h"

namespace bravik::party {

PartyPanel::PartyPanel(Party& party, platform::CodePage codePage) : party_(party), codePage_(codePage) {}

host::PanelView PartyPanel::view(int columns, int rows, Removal removal) {
  const std::vector<Phone> phones = party_.phones();
  const PanelStyle style{true, removal == Removal::click ? "[x]" : "",
                         removal == Removal::key ? terminalRemovalHint : ""};
  return joinPanel(party_.joinInfo(), phones, codePage_, columns, rows, style);
}

int PartyPanel::itemAt(int place) {
  const std::vector<Phone> phones = party_.phones();
  // Places count from 1: with two phones, 0 and 3 both give 0, which is no phone's id.
  if (place < 1 || place > static_cast<int>(phones.size())) return 0;
  return phones[static_cast<std::size_t>(place - 1)].id;
}

}  // namespace bravik::party
