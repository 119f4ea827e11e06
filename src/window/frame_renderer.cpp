/*
 * Keeps a frame of pixels in step with the video state by comparing cells. Each render first
 * settles the mode, then returns early if the input equals the last one; otherwise it works out
 * the look of every cell and redraws those that differ from front_, the record of what the pixels
 * now show. The valid_ flag overrides both shortcuts, so whatever makes the pixels or front_ stale
 * must clear it. The bounds of the redrawn cells are left in changed_ for the caller.
 */
#include "window/frame_renderer.h"

#include <algorithm>

#include "platform/vga_palette.h"

namespace bravik::window {
namespace {

Rgba colour(std::uint8_t index) {
  const platform::Rgb c = platform::vgaPalette[index];
  return Rgba{c.r, c.g, c.b, 0xFF};
}

// The line-drawing characters whose eighth column the VGA repeats into the ninth.
constexpr bool extendsIntoNinthColumn(std::uint8_t character) { return character >= 0xC0 && character <= 0xDF; }

}  // namespace

std::optional<CursorLines> cursorLines(std::uint16_t shape) {
  if ((shape & 0x6000) != 0) return std::nullopt;  // bits 5-6 of CH: no cursor on the VGA
  // The high byte holds the start line and the low byte the end line, five bits each.
  int first = (shape >> 8) & 0x1F;
  int last = shape & 0x1F;
  if (first > last) return std::nullopt;  // start below end hides it on the VGA
  if (last < 8) {
    first = first * 2 + 1;
    last = last * 2;
  }
  first = std::min(first, textCellHeight - 1);
  last = std::min(last, textCellHeight - 1);
  return CursorLines{first, last};
}

FrameRenderer::FrameRenderer(VgaFonts fonts) : fonts_(std::move(fonts)) {}

void FrameRenderer::invalidate() { valid_ = false; }

// Resizes the frame and both buffers together, as the drawing code indexes them by the new width
// and cell count. Clearing valid_ is what forces a full draw: the input may be unchanged across a
// mode switch, and a fresh Look may happen to equal a real cell.
void FrameRenderer::setMode(std::uint8_t mode) {
  mode_ = mode;
  const bool text = mode != platform::modeGraphics;
  width_ = text ? textFrameWidth : graphicsFrameWidth;
  height_ = text ? textFrameHeight : graphicsFrameHeight;
  pixels_.assign(static_cast<std::size_t>(width_ * height_), colour(0));
  front_.assign(
      text ? platform::textColumns * platform::textRows : platform::graphicsColumns * platform::graphicsRows,
      Look{});
  valid_ = false;
}

FrameRenderer::Look FrameRenderer::textLook(const platform::VideoState& video, int index, bool blinkVisible,
                                            bool cursorOn) const {
  const auto offset = static_cast<std::size_t>(index) * 2;
  const std::uint8_t attribute = video.text[offset + 1];
  Look look;
  look.glyph = video.text[offset];
  look.fg = attribute & 0x0F;
  // Bit 7 means blink, so the background has only colours 0 to 7: attribute 9Eh is blinking colour
  // 14 on colour 1.
  look.bg = (attribute >> 4) & 0x07;
  // Blink on, as after every BIOS mode set: the glyph vanishes in the off phase.
  if ((attribute & 0x80) != 0 && !blinkVisible) look.fg = look.bg;
  const bool cursorHere = index == video.cursorRow * platform::textColumns + video.cursorColumn;
  if (cursorHere && cursorOn) {
    if (const auto lines = cursorLines(video.cursorShape)) {
      look.cursorFirst = static_cast<std::uint8_t>(lines->first);
      look.cursorLast = static_cast<std::uint8_t>(lines->last);
      look.fg = attribute & 0x0F;  // the cursor takes the cell's foreground colour
      // The foreground was just restored for the cursor, which would bring the hidden glyph back
      // too; a space keeps it hidden.
      if ((attribute & 0x80) != 0 && !blinkVisible) look.glyph = 0x20;
    }
  }
  return look;
}

// Compares and, on a difference, stores the new input, so a second call with the same arguments
// returns true. The mode is not compared, because setMode clears valid_ instead.
bool FrameRenderer::sameInput(const platform::VideoState& video, bool blinkVisible, bool cursorOn) {
  const bool same = last_.text == video.text && last_.graphics == video.graphics &&
                    last_.cursorColumn == video.cursorColumn && last_.cursorRow == video.cursorRow &&
                    last_.cursorShape == video.cursorShape && last_.blinkVisible == blinkVisible &&
                    last_.cursorOn == cursorOn;
  if (same) return true;
  last_.text = video.text;
  last_.graphics = video.graphics;
  last_.cursorColumn = video.cursorColumn;
  last_.cursorRow = video.cursorRow;
  last_.cursorShape = video.cursorShape;
  last_.blinkVisible = blinkVisible;
  last_.cursorOn = cursorOn;
  return false;
}

int FrameRenderer::render(const platform::VideoState& video, bool blinkVisible, bool cursorOn) {
  const std::uint8_t mode = video.mode == platform::modeGraphics ? platform::modeGraphics : platform::modeText;
  if (mode != mode_) setMode(mode);
  // Reset before the early return, so that an unchanged frame reports an empty rectangle.
  changed_ = {};
  // An input difference need not draw anything: in graphics mode a cursor or blink change gets
  // past this test, but every cell still matches front_ and the result is 0.
  if (sameInput(video, blinkVisible, cursorOn) && valid_) return 0;
  int drawn = 0;
  const int cells = static_cast<int>(front_.size());
  const int columns = mode == platform::modeGraphics ? platform::graphicsColumns : platform::textColumns;
  // The bounds start inside out, so the first cell drawn sets all four.
  int left = columns, top = cells, right = -1, bottom = -1;
  for (int i = 0; i < cells; ++i) {
    Look look;
    if (mode == platform::modeGraphics) {
      const platform::GraphicsCell& cell = video.graphics[static_cast<std::size_t>(i)];
      look.glyph = cell.character;
      look.fg = cell.colour;
    } else {
      look = textLook(video, i, blinkVisible, cursorOn);
    }
    Look& shown = front_[static_cast<std::size_t>(i)];
    if (valid_ && shown == look) continue;
    shown = look;
    if (mode == platform::modeGraphics) drawGraphicsCell(i, look);
    else drawTextCell(i, look);
    ++drawn;
    left = std::min(left, i % columns);
    right = std::max(right, i % columns);
    top = std::min(top, i / columns);
    bottom = std::max(bottom, i / columns);
  }
  valid_ = true;
  if (drawn > 0) {
    const int cellWidth = mode == platform::modeGraphics ? graphicsCellSize : textCellWidth;
    const int cellHeight = mode == platform::modeGraphics ? graphicsCellSize : textCellHeight;
    // One rectangle spans all drawn cells, including unchanged ones between them. Text cells 5 and
    // 170 (column 5 row 0, column 10 row 2) give x 45, y 0, width 54, height 48.
    changed_ = PixelRect{left * cellWidth, top * cellHeight, (right - left + 1) * cellWidth,
                         (bottom - top + 1) * cellHeight};
  }
  return drawn;
}

void FrameRenderer::drawTextCell(int index, const Look& look) {
  const Rgba fg = colour(look.fg);
  const Rgba bg = colour(look.bg);
  const int x0 = (index % platform::textColumns) * textCellWidth;
  const int y0 = (index / platform::textColumns) * textCellHeight;
  const bool ninth = extendsIntoNinthColumn(look.glyph);
  const CellFont& font = fonts_.text;
  for (int y = 0; y < textCellHeight; ++y) {
    // A font shorter than 16 lines leaves the cell's lower lines blank.
    std::uint16_t bits = y < font.height ? font.row(look.glyph, y) : 0;
    // Makes room for the ninth column: bit 8 is now the leftmost pixel and bit 0 the ninth, which
    // stays background unless set below.
    bits = static_cast<std::uint16_t>(bits << 1);
    // Bit 1 is the eighth column; a full row FFh goes from 1FEh to 1FFh, so horizontal lines join
    // across cells.
    if (ninth) bits = static_cast<std::uint16_t>(bits | ((bits >> 1) & 1));
    // All nine columns take the foreground, whatever the glyph has there.
    if (look.cursorFirst != 0xFF && y >= look.cursorFirst && y <= look.cursorLast) bits = 0x1FF;
    Rgba* row = &pixels_[static_cast<std::size_t>((y0 + y) * width_ + x0)];
    for (int x = 0; x < textCellWidth; ++x) row[x] = (bits & (0x100 >> x)) != 0 ? fg : bg;
  }
}

void FrameRenderer::drawGraphicsCell(int index, const Look& look) {
  const Rgba fg = colour(look.fg);
  const Rgba bg = colour(0);  // the BIOS draws the glyph's clear pixels in colour 0
  const int x0 = (index % platform::graphicsColumns) * graphicsCellSize;
  const int y0 = (index / platform::graphicsColumns) * graphicsCellSize;
  const CellFont& font = fonts_.graphics;
  for (int y = 0; y < graphicsCellSize; ++y) {
    const std::uint8_t bits = y < font.height ? font.row(look.glyph, y) : 0;
    Rgba* row = &pixels_[static_cast<std::size_t>((y0 + y) * width_ + x0)];
    for (int x = 0; x < graphicsCellSize; ++x) row[x] = (bits & (0x80 >> x)) != 0 ? fg : bg;
  }
}

}  // namespace bravik::window
