#pragma once
// A panel a front end shows beside the PC's 80x25 screen, never over it: text cells of the
// code page that something outside the game fills (party mode's room: how to join, who is
// connected). Rows may name an item the host can remove (a phone), with the mouse in the
// window or a key the game never reads in the terminal. The game knows nothing of it.
#include <cstdint>
#include <functional>
#include <vector>

namespace bravik::host {

struct PanelView {
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> glyphs;      // row by row, code page bytes
  std::vector<std::uint8_t> attributes;  // VGA text attributes
  std::vector<int> itemOnRow;            // per row: the item listed there, 0 for none
  int markColumn = -1;                   // from here on a row's item is removed by a click
};

class SidePanel {
 public:
  virtual ~SidePanel() = default;
  // How the panel offers removal: a mark to click at the end of each item's row, or a hint
  // naming the terminal's removal key.
  enum class Removal { click, key };
  virtual PanelView view(int columns, int rows, Removal removal) = 0;
  // The item's place in the list (1 up) or nothing: what the terminal's key takes after the removal key.
  virtual int itemAt(int place) = 0;
  virtual void remove(int item) = 0;
  // `changed` is called, from any thread, whenever the view would be different; it must
  // return at once (wake the front end's wait).
  virtual void onChange(std::function<void()> changed) = 0;
};

}  // namespace bravik::host
