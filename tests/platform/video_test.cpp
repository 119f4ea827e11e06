/*
 * Checks the text page, its scrolling and character output at the cursor directly on a VideoState,
 * with no machine or terminal behind it.
 */
#include "platform/video.h"

#include <gtest/gtest.h>

namespace bravik::platform {
namespace {

TEST(VideoState, CellsUsePageZeroLayout) {
  EXPECT_EQ(cellOffset(1, 1), 0);
  EXPECT_EQ(cellOffset(80, 1), 158);
  EXPECT_EQ(cellOffset(1, 2), 160);
  // Each cell takes two bytes, character then attribute: (24 * 80 + 79) * 2 = 3998.
  EXPECT_EQ(cellOffset(80, 25), 3998);
  VideoState video;
  video.putCell(30, 12, 'X', 0x1e);
  EXPECT_EQ(video.text[cellOffset(30, 12)], 'X');
  EXPECT_EQ(video.text[cellOffset(30, 12) + 1], 0x1e);
}

TEST(VideoState, ScrollUpMovesRowsAndBlanksTheLast) {
  VideoState video;
  video.putCell(5, 2, 'A', 0x0f);
  video.putCell(5, 25, 'Z', 0x0f);
  video.scrollUp(0x07);
  EXPECT_EQ(video.character(5, 1), 'A');
  EXPECT_EQ(video.character(5, 24), 'Z');
  EXPECT_EQ(video.character(5, 25), ' ');
  EXPECT_EQ(video.attribute(5, 25), 0x07);
}

TEST(VideoState, WriteCharacterKeepsTheAttributeInTextModeAndColoursInMode13h) {
  VideoState video;
  video.putCell(3, 2, ' ', 0x4f);
  // The cursor counts from 0 while putCell counts from 1, so (2, 1) is the cell at column 3, row
  // 2.
  video.setCursorPosition(2, 1);
  video.writeCharacter('Q', 0x0e);
  EXPECT_EQ(video.character(3, 2), 'Q');
  EXPECT_EQ(video.attribute(3, 2), 0x4f);

  video.setMode(modeGraphics);
  video.setCursorPosition(39, 24);
  video.writeCharacter('K', 13);
  EXPECT_EQ(video.graphics[24 * graphicsColumns + 39], (GraphicsCell{'K', 13}));
  // Columns run from 0 to 39 here, so 40 is the first one outside.
  video.setCursorPosition(40, 24);
  video.writeCharacter('L', 13);  // off the grid: ignored
}

}  // namespace
}  // namespace bravik::platform
