/*
 * Changes the adapter's memory and BIOS cursor in place and raises dirty so that a front end draws
 * again. Text cells are byte pairs, so loops over them step by two. Cell calls count from 1 but
 * the cursor from 0, and writeCharacter picks the text or graphics grid by the current mode.
 */
#include "platform/video.h"

#include <algorithm>

namespace bravik::platform {

void VideoState::putCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  // Cells off the screen are dropped without raising dirty. The last one, (80, 25), starts at 24 *
  // 160 + 79 * 2 = 3998.
  if (column < 1 || column > textColumns || row < 1 || row > textRows) return;
  const int at = cellOffset(column, row);
  text[at] = ch;
  text[at + 1] = attr;
  dirty = true;
}

void VideoState::clearText(std::uint8_t attr) {
  for (int i = 0; i < textBytes; i += 2) {
    text[i] = ' ';
    text[i + 1] = attr;
  }
  dirty = true;
}

void VideoState::scrollUp(std::uint8_t attr) {
  // A row is 80 * 2 = 160 bytes. The ranges overlap, which a forward copy allows because the
  // destination starts before the source.
  std::copy(text.begin() + 160, text.end(), text.begin());
  for (int i = textBytes - 160; i < textBytes; i += 2) {
    text[i] = ' ';
    text[i + 1] = attr;
  }
  dirty = true;
}

void VideoState::showImage(std::span<const std::uint8_t, textBytes> image) {
  std::copy(image.begin(), image.end(), text.begin());
  dirty = true;
}

void VideoState::setMode(std::uint8_t newMode) {
  mode = newMode;
  clearText(0x07);
  graphics.fill(GraphicsCell{});
  cursorColumn = 0;
  cursorRow = 0;
  dirty = true;
}

void VideoState::setCursorShape(std::uint16_t shape) {
  cursorShape = shape;
  dirty = true;
}

void VideoState::setCursorPosition(std::uint8_t column, std::uint8_t row) {
  cursorColumn = column;
  cursorRow = row;
  dirty = true;
}

void VideoState::writeCharacter(std::uint8_t ch, std::uint8_t colour) {
  if (mode == modeGraphics) {
    if (cursorColumn < graphicsColumns && cursorRow < graphicsRows)
      graphics[cursorRow * graphicsColumns + cursorColumn] = GraphicsCell{ch, colour};
  } else if (cursorColumn < textColumns && cursorRow < textRows) {
    // The attribute byte is not touched, so colour has no effect in text mode, and the cursor does
    // not advance.
    text[cellOffset(cursorColumn + 1, cursorRow + 1)] = ch;
  }
  dirty = true;
}

bool hasBlinkingCells(const VideoState& video) {
  if (video.mode != modeText) return false;
  for (int i = 1; i < textBytes; i += 2)
    if ((video.text[static_cast<std::size_t>(i)] & 0x80) != 0) return true;
  return false;
}

}  // namespace bravik::platform
