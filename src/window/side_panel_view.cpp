/*
 * Turns a side panel's view into pixels and maps points back to its cells. refresh fetches the
 * view and draws it; removalAt answers from that same stored view, so a click is matched with what
 * was last drawn.
 */
#include "window/side_panel_view.h"

namespace bravik::window {

// The right and bottom edges lie outside, which keeps the column at 39 or less. In a panel at x
// 960 and 480 wide, x 1000 gives 40 * 40 / 480 = 3.
std::optional<PanelCell> panelCellAt(const Viewport& panel, int x, int y) {
  if (panel.width <= 0 || panel.height <= 0 || x < panel.x || y < panel.y || x >= panel.x + panel.width ||
      y >= panel.y + panel.height)
    return std::nullopt;
  return PanelCell{(x - panel.x) * panelColumns / panel.width, (y - panel.y) * panelRows / panel.height};
}

SidePanelPicture::SidePanelPicture(host::SidePanel& panel, VgaFonts fonts)
    : panel_(panel), renderer_(std::move(fonts)) {
  cells_.setCursorShape(0x2000);  // no cursor in the panel
}

bool SidePanelPicture::refresh() {
  view_ = panel_.view(panelColumns, panelRows, host::SidePanel::Removal::click);
  // Cleared first, so that cells a smaller view does not cover are left blank.
  cells_.clearText(0x07);
  for (int row = 0; row < view_.rows && row < panelRows; ++row)
    for (int column = 0; column < view_.columns && column < panelColumns; ++column) {
      // The view is stored row by row at its own width, which may differ from panelColumns.
      const auto i = static_cast<std::size_t>(row * view_.columns + column);
      cells_.putCell(column + 1, row + 1, view_.glyphs[i], view_.attributes[i]);  // counted from 1
    }
  // The blink phase is fixed at visible, so the panel needs no redraw on a toggle.
  return renderer_.render(cells_, true, false) > 0;
}

int SidePanelPicture::removalAt(PanelCell cell) const {
  // A negative markColumn means no marks; otherwise every column from it rightwards counts as the
  // mark.
  if (view_.markColumn < 0 || cell.column < view_.markColumn || cell.row < 0 ||
      cell.row >= static_cast<int>(view_.itemOnRow.size()))
    return 0;
  return view_.itemOnRow[static_cast<std::size_t>(cell.row)];
}

}  // namespace bravik::window
