#pragma once
// Draws the VideoState as the VGA showed it, into a frame of RGBA pixels: text mode as 80x25
// cells of 9x16 pixels (720x400), mode 13h as 40x25 cells of 8x8 pixels (320x200). Pure: no
// window, so it serves the window, the screenshots and the tests alike. Only the cells whose
// look changed since the last frame are drawn again.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/video.h"
#include "window/cell_font.h"

namespace bravik::window {

// One pixel, its bytes in the order R, G, B, A in memory.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0xFF;
  bool operator==(const Rgba&) const = default;
};
static_assert(sizeof(Rgba) == 4);

inline constexpr int textCellWidth = 9;
inline constexpr int textCellHeight = 16;
inline constexpr int textFrameWidth = platform::textColumns * textCellWidth;  // 720
inline constexpr int textFrameHeight = platform::textRows * textCellHeight;   // 400
inline constexpr int graphicsCellSize = 8;
inline constexpr int graphicsFrameWidth = platform::graphicsColumns * graphicsCellSize;  // 320
inline constexpr int graphicsFrameHeight = platform::graphicsRows * graphicsCellSize;    // 200

// The hardware cursor blinks twice as fast as blinking text: 8 frames at 70 Hz per phase.
inline constexpr std::uint64_t cursorPhaseMs = 114;
constexpr bool cursorVisibleAt(std::uint64_t ms) { return (ms / cursorPhaseMs) % 2 == 0; }
constexpr std::uint64_t nextCursorToggle(std::uint64_t ms) { return (ms / cursorPhaseMs + 1) * cursorPhaseMs; }

// The scan lines (0-15 of the 16-line cell) the cursor covers for a BIOS cursor shape, or
// nothing when the shape hides it. A shape meant for the CGA's 8-line cell (end line below 8)
// is stretched as the VGA BIOS's cursor emulation does: 06h-07h becomes 0Dh-0Eh.
struct CursorLines {
  int first = 0;
  int last = 0;
};
std::optional<CursorLines> cursorLines(std::uint16_t shape);

// A rectangle of the frame, in pixels.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

class FrameRenderer {
 public:
  explicit FrameRenderer(VgaFonts fonts);

  // Brings the frame up to `video` in the given blink and cursor phases. Returns the number of
  // cells drawn: 0 when the frame already showed exactly this.
  int render(const platform::VideoState& video, bool blinkVisible, bool cursorOn);
  // The next render draws every cell.
  void invalidate();

  // The pixels the last render changed: the bounds of the cells it drew (empty when none).
  PixelRect changed() const { return changed_; }

  int width() const { return width_; }
  int height() const { return height_; }
  std::span<const Rgba> pixels() const { return pixels_; }
  Rgba pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  const VgaFonts& fonts() const { return fonts_; }

 private:
  // What one cell shows: the glyph, its two colours and the cursor lines over it.
  struct Look {
    std::uint8_t glyph = 0;
    std::uint8_t fg = 0;
    std::uint8_t bg = 0;
    std::uint8_t cursorFirst = 0xFF;  // FFh: no cursor in this cell
    std::uint8_t cursorLast = 0;
    bool operator==(const Look&) const = default;
  };
  void setMode(std::uint8_t mode);
  Look textLook(const platform::VideoState& video, int index, bool blinkVisible, bool cursorOn) const;
  void drawTextCell(int index, const Look& look);
  void drawGraphicsCell(int index, const Look& look);

  // The input of the last frame, so that an unchanged screen is recognised at once.
  struct Input {
    std::array<std::uint8_t, platform::textBytes> text{};
    std::array<platform::GraphicsCell, platform::graphicsColumns * platform::graphicsRows> graphics{};
    std::uint8_t cursorColumn = 0, cursorRow = 0;
    std::uint16_t cursorShape = 0;
    bool blinkVisible = false, cursorOn = false;
  };
  bool sameInput(const platform::VideoState& video, bool blinkVisible, bool cursorOn);

  VgaFonts fonts_;
  Input last_;
  std::uint8_t mode_ = 0xFF;
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba> pixels_;
  std::vector<Look> front_;  // what each cell of the frame shows
  bool valid_ = false;
  PixelRect changed_;
};

}  // namespace bravik::window
