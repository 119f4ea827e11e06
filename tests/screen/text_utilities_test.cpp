/*
 * Checks the text helpers on a scripted PC, so that drawn characters are read back from its screen
 * cells and waiting time from its clock. The fixture builds a Console over the machine's video,
 * keyboard and clock; some helpers take that console, others the bare video device. Each test gets
 * a new fixture, so cursor, mode and elapsed time do not carry over between tests.
 */
#include "screen/text_utilities.h"

#include <gtest/gtest.h>

#include "scripted/machine.h"

namespace bravik::screen {
namespace {

using scripted::ScriptedMachine;

class TextUtilitiesTest : public ::testing::Test {
 protected:
  // Must stay declared before console, which is constructed from this machine's devices.
  ScriptedMachine pc;
  platform::Console console{pc.video, pc.keyboard, pc.clock};
};

TEST_F(TextUtilitiesTest, WriteCenteredStartsAtColumn40MinusHalfTheLength) {
  console.setTextColour(14);
  // 27 characters start at 40 - 27 / 2 = 27 with integer division, so they fill columns 27 to 53
  // and leave the cursor at 54.
  writeCentered(console, "Would you pass it on? [Y/N]", 13);
  EXPECT_EQ(pc.text(27, 13, 27), "Would you pass it on? [Y/N]");
  EXPECT_EQ(pc.text(26, 13, 1), " ");
  EXPECT_EQ(pc.attribute(53, 13), 14);
  EXPECT_EQ(console.cursorColumn(), 54);

  const std::string help = "Press arrowkeys to chose player, Enter to get player";
  // The columns below depend on this length: 40 - 26 = 14 for the first character and 65 for the
  // last.
  ASSERT_EQ(help.size(), 52u);
  writeCentered(console, help, 24);
  EXPECT_EQ(pc.text(14, 24, 52), help);
  EXPECT_EQ(pc.text(13, 24, 1), " ");
  EXPECT_EQ(pc.text(66, 24, 1), " ");

  writeCentered(console, std::string(26, 'x'), 5);
  EXPECT_EQ(pc.text(26, 5, 28), " " + std::string(26, 'x') + " ");
}

TEST_F(TextUtilitiesTest, WriteCentered40DrawsOnTheCreditsGridInTheColour) {
  setVideoMode(pc.video, platform::modeGraphics);
  const std::string credits = "abcdefghijklmnopqrstuvwxyz12";
  // The grid has 40 columns counted from 0, so 28 characters start at 20 - 14 = 6 and end at 33.
  // Cells are stored row by row, hence the index 5 * 40 + 6.
  writeCentered40(pc.video, 5, credits, 13);
  EXPECT_EQ(pc.graphicsText(5, 5, 30), " " + credits + " ");
  EXPECT_EQ(pc.video.graphics[5 * 40 + 6], (platform::GraphicsCell{'a', 13}));
  EXPECT_EQ(pc.video.graphics[5 * 40 + 33], (platform::GraphicsCell{'2', 13}));
  writeCentered40(pc.video, 7, credits.substr(1), 14);
  EXPECT_EQ(pc.graphicsText(7, 7, 1), "b");

  const auto before = pc.video.graphics;
  writeCentered40(pc.video, 9, "", 6);
  EXPECT_EQ(pc.video.graphics, before);
  // Kept on purpose: the column is a byte, so a text wider than the grid starts at column 255
  // (off the grid) and goes on from column 0.
  writeCentered40(pc.video, 10, "a" + std::string(41, 'w'), 6);
  EXPECT_EQ(pc.graphicsText(0, 10, 40), std::string(40, 'w'));
}

TEST_F(TextUtilitiesTest, PutCharBiosInTextModeKeepsTheAttribute) {
  pc.video.putCell(3, 2, 'a', 0x1E);
  // Position (2, 1) counts from 0 while putCell counts from 1, so both calls mean the same cell.
  // The colour argument has no effect in text mode.
  putCharBios(pc.video, 2, 1, 'Z', 0x4F);
  EXPECT_EQ(pc.video.character(3, 2), 'Z');
  EXPECT_EQ(pc.video.attribute(3, 2), 0x1E);
  EXPECT_EQ(pc.video.cursorColumn, 2);
  EXPECT_EQ(pc.video.cursorRow, 1);
}

TEST_F(TextUtilitiesTest, CursorShapesAndModes) {
  hideCursor(pc.video);
  EXPECT_EQ(pc.video.cursorShape, 0x2020);
  EXPECT_FALSE(pc.video.cursorVisible());
  showCursor(pc.video);
  EXPECT_EQ(pc.video.cursorShape, 0x0607);
  // Hidden again so that the mode changes below have a shape to restore; the 'x' likewise shows
  // that the text screen is cleared.
  hideCursor(pc.video);
  pc.video.putCell(1, 1, 'x', 0x4F);
  setVideoMode(pc.video, platform::modeGraphics);
  EXPECT_EQ(pc.video.mode, platform::modeGraphics);
  setVideoMode(pc.video, platform::modeText);
  EXPECT_EQ(pc.video.mode, platform::modeText);
  EXPECT_EQ(pc.text(1, 1, 1), " ");
  EXPECT_EQ(pc.attribute(1, 1), 0x07);
  EXPECT_EQ(pc.video.cursorShape, 0x0607);  // a mode set brings the underline back
}

TEST_F(TextUtilitiesTest, WaitOrKeyWithoutAKeyTakesLimitMinusOneMilliseconds) {
  struct Case {
    std::uint16_t limit;
    std::uint64_t milliseconds;
  };
  // The times fit a 16-bit count that is raised after each 1 ms step and then compared with limit
  // - 1. Limit 2 stops after one step; limit 1 looks for 0 and meets it only after wrapping, at
  // 65536; limit 0 looks for 65535.
  for (const Case c : {Case{1000, 999}, {2000, 1999}, {3000, 2999}, {2, 1}, {1, 65536}, {0, 65535}}) {
    std::uint8_t lastKey = 72;
    const auto start = pc.clock.elapsed();
    waitOrKey(console, pc.questions, c.limit, lastKey);
    EXPECT_EQ(pc.clock.elapsed() - start, c.milliseconds) << c.limit;
    EXPECT_EQ(lastKey, 0);
  }
}

TEST_F(TextUtilitiesTest, AKeyEndsWaitOrKeyAndStaysUnread) {
  std::uint8_t lastKey = 13;
  pc.keyboard.pause(700).key('y');
  waitOrKey(console, pc.questions, 2000, lastKey);
  EXPECT_EQ(pc.clock.elapsed(), 700u);
  EXPECT_EQ(lastKey, 0);
  EXPECT_EQ(pc.keyboard.readKey(), 'y');

  lastKey = 13;
  pc.keyboard.key('n');  // already waiting: the first 1 ms step still runs
  waitOrKey(console, pc.questions, 2000, lastKey);
  EXPECT_EQ(pc.clock.elapsed(), 701u);
  EXPECT_EQ(lastKey, 0);
  EXPECT_EQ(pc.keyboard.readKey(), 'n');
}

}  // namespace
}  // namespace bravik::screen
