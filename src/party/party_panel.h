#pragma once
// The room as the front ends' side panel: the join panel of the party's join info and phones.
#include <functional>
#include <memory>

#include "host/side_panel.h"
#include "party/party.h"
#include "platform/code_page.h"

namespace bravik::party {

class PartyPanel final : public host::SidePanel {
 public:
  PartyPanel(Party& party, platform::CodePage codePage);
  host::PanelView view(int columns, int rows, Removal removal) override;
  int itemAt(int place) override;
  void remove(int item) override { party_.remove(item); }
  void onChange(std::function<void()> changed) override { party_.onChange(std::move(changed)); }

 private:
  Party& party_;
  platform::CodePage codePage_;
};

// The terminal's removal key: F9, then the phone's place in the list.
inline constexpr const char* terminalRemovalHint = "F9, then a number: remove that phone";

}  // namespace bravik::party
