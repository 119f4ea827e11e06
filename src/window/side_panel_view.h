#pragma once
// The window with a side panel (party mode's room): the PC's screen keeps its 4:3 shape and
// the panel stands beside it, 40 text columns of the same cells, so that the two are one
// picture twice as wide as tall. The panel is drawn by the VGA cell renderer like the screen.
#include <optional>

#include "host/side_panel.h"
#include "platform/video.h"
#include "window/frame_renderer.h"
#include "window/viewport.h"

namespace bravik::window {

inline constexpr int panelColumns = 40;
inline constexpr int panelRows = platform::textRows;
inline constexpr int panelFrameWidth = panelColumns * textCellWidth;  // 360

struct PanelLayout {
  Viewport screen;
  Viewport panel;
  bool operator==(const PanelLayout&) const = default;
};

// The screen as fitFrame places it in two thirds of the width, the pair centred.
constexpr PanelLayout layOutWithPanel(int windowWidth, int windowHeight, int frameHeight, bool integerScaling) {
  const Viewport fitted = fitFrame(windowWidth * 2 / 3, windowHeight, frameHeight, integerScaling);
  const int total = fitted.width + fitted.width / 2;
  const int left = (windowWidth - total) / 2;
  return PanelLayout{Viewport{left, fitted.y, fitted.width, fitted.height},
                     Viewport{left + fitted.width, fitted.y, fitted.width / 2, fitted.height}};
}

// The panel's cell under a point of the panel's viewport, if any.
struct PanelCell {
  int column = 0;
  int row = 0;
};
std::optional<PanelCell> panelCellAt(const Viewport& panel, int x, int y);

// The panel's pixels: its cells in a text screen of their own, drawn by a renderer of its own.
class SidePanelPicture {
 public:
  SidePanelPicture(host::SidePanel& panel, VgaFonts fonts);
  // Brings the picture up to the panel's view; true when a pixel changed.
  bool refresh();
  const FrameRenderer& renderer() const { return renderer_; }
  // The item whose removal mark is at the cell, or 0.
  int removalAt(PanelCell cell) const;

 private:
  host::SidePanel& panel_;
  FrameRenderer renderer_;
  platform::VideoState cells_;
  host::PanelView view_;
};

}  // namespace bravik::window
