/*
 * Checks the stored full-screen pictures, the player boards and the extra menu, both as raw cell
 * data and as they appear on a scripted screen after being shown. Each cell is a glyph byte
 * followed by an attribute byte. The three- and two-player boards are compared with the next
 * fuller board outside the panels they cross out, so a change to the shared part has to be made in
 * all of them. Showing a picture replaces the whole screen but leaves the cursor and the text
 * colour alone.
 */
#include "screen/screen_images.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "scripted/machine.h"

namespace bravik::screen {
namespace {

using scripted::ScriptedMachine;

struct Panel {
  int player;
  int dc;  // the panel's offset from player 1's
  int dr;
};
// The panels form a grid with steps of 39 columns and 11 rows. Player 4's name line, for instance,
// starts at column 8 + 39 = 47 in row 4 + 11 = 15.
constexpr Panel panels[] = {{1, 0, 0}, {2, 39, 0}, {3, 0, 11}, {4, 39, 11}};

class ScreenImagesTest : public ::testing::Test {
 protected:
  std::uint8_t attr(const ScreenImage& image, int column, int row) {
    // The attribute lies one byte after the glyph, hence the + 1.
    return image[static_cast<std::size_t>(platform::cellOffset(column, row) + 1)];
  }
  std::uint8_t glyph(const ScreenImage& image, int column, int row) {
    return image[static_cast<std::size_t>(platform::cellOffset(column, row))];
  }
  // Compares the text and then the attribute of every cell it covers, so one wrong colour in the
  // middle of a label is reported with its own column.
  void expectText(int column, int row, const std::string& text, std::uint8_t attribute) {
    EXPECT_EQ(pc.text(column, row, count(text)), text) << "at " << column << "," << row;
    for (int i = 0; i < count(text); ++i)
      EXPECT_EQ(pc.attribute(column + i, row), attribute) << "at " << column + i << "," << row;
  }
  // Counts characters, not bytes, by leaving out UTF-8 continuation bytes, which have the form
  // 10xxxxxx. "[↑/↓]" is 9 bytes long but covers 5 cells; using size() would read too far along
  // the row.
  static int count(const std::string& utf8) {
    int n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  }

  ScriptedMachine pc;
};

TEST_F(ScreenImagesTest, EveryPanelOfTheFourPlayerBoardHasItsFields) {
  showBoard(pc.video, 4);
  expectText(29, 1, "[  ]", 0x08);
  expectText(34, 1, "Higher or Lower? [↑/↓]", 0x0F);
  expectText(35, 12, "           ", 0x0F);  // the pot line
  for (const Panel p : panels) {
    SCOPED_TRACE(p.player);
    expectText(8 + p.dc, 4 + p.dr, std::string(25, ' '), 0x0F);  // the name line
    expectText(11 + p.dc, 6 + p.dr, "THIS ROUND:[", 0x08);
    expectText(11 + p.dc, 7 + p.dr, "HIGHSCORE :[", 0x08);
    expectText(11 + p.dc, 8 + p.dr, "TOTAL", 0x08);
    expectText(16 + p.dc, 8 + p.dr, "     ", 0x0F);
    expectText(21 + p.dc, 8 + p.dr, ":[", 0x08);
    // Three blank cells, columns 23 to 25 in the first panel, come before the closing bracket in
    // each score row.
    for (const int row : {6, 7, 8}) expectText(23 + p.dc, row + p.dr, "   ]", 0x08);
    expectText(11 + p.dc, 10 + p.dr, "5", 0x0F);
    expectText(20 + p.dc, 10 + p.dr, "50", 0x0F);
    expectText(28 + p.dc, 10 + p.dr, "100", 0x0F);
    expectText(13 + p.dc, 10 + p.dr, "▀▀▀▀▀", 0x08);
    expectText(10 + p.dc, 11 + p.dr, "[", 0x08);
    // The meter has 20 cells, columns 11 to 30, between brackets in columns 10 and 31.
    expectText(11 + p.dc, 11 + p.dr, "░░░░░░░░░░░░░░░░░░░░", 0x04);
    expectText(31 + p.dc, 11 + p.dr, "]", 0x08);
  }
}

TEST_F(ScreenImagesTest, ASampleOfCellsMatchesTheListing) {
  struct Cell {
    int column, row;
    std::uint8_t glyph, attribute;
  };
  // These are raw code page bytes read straight from the picture, without the UTF-8 conversion
  // that expectText relies on. Only the first element names Cell; the type of the list is taken
  // from it.
  for (const Cell c : {Cell{1, 1, ' ', 0x0F},
                       {4, 1, 0xDC, 0x08},
                       {11, 1, 0xDB, 0x08},
                       {12, 1, 0xDF, 0x78},
                       {33, 2, 0xDC, 0x08},
                       {40, 5, 0xDB, 0x07},
                       {41, 11, ' ', 0x08},
                       {32, 10, 0xDF, 0x07},
                       {72, 12, 0xDB, 0x07},
                       {36, 13, 0xDC, 0x08},
                       {45, 17, ' ', 0x77},
                       {80, 23, ' ', 0x0F},
                       {80, 22, ' ', 0x0F},
                       {79, 21, 0xDB, 0x78}}) {
    EXPECT_EQ(glyph(fourPlayerBoard, c.column, c.row), c.glyph) << c.column << "," << c.row;
    EXPECT_EQ(attr(fourPlayerBoard, c.column, c.row), c.attribute) << c.column << "," << c.row;
  }
}

TEST_F(ScreenImagesTest, ThreePlayersCrossOutOnlyTheLowerRightPanel) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      // The crossed-out area covers rows 14 to 21; the left one is the same area moved 39 columns,
      // from 45-78 to 6-39. Cells inside it are skipped here and sampled by the text checks
      // further down.
      const bool lowerRight = row >= 14 && row <= 21 && column >= 45 && column <= 78;
      const bool lowerLeft = row >= 14 && row <= 21 && column >= 6 && column <= 39;
      if (!lowerRight) {
        // ASSERT stops at the first difference; a shifted picture would otherwise report up to
        // 2,000 cells.
        ASSERT_EQ(glyph(threePlayerBoard, column, row), glyph(fourPlayerBoard, column, row))
            << column << "," << row;
        ASSERT_EQ(attr(threePlayerBoard, column, row), attr(fourPlayerBoard, column, row)) << column << "," << row;
      }
      if (!lowerLeft) {
        ASSERT_EQ(glyph(twoPlayerBoard, column, row), glyph(threePlayerBoard, column, row))
            << column << "," << row;
        ASSERT_EQ(attr(twoPlayerBoard, column, row), attr(threePlayerBoard, column, row)) << column << "," << row;
      }
    }
  showBoard(pc.video, 3);
  expectText(45, 14, "▀█▄▄▄", 0x76);
  // The label starts at column 50 and the cross takes over at column 59, so the D and the ":["
  // after it are gone.
  expectText(50, 17, "THIS ROUN", 0x08);
  expectText(59, 17, "▀█▄█▀▀", 0x06);
  expectText(50, 21, "5", 0x0F);
  expectText(45, 21, "▄▄█▀", 0x76);
  // Column 45 keeps the board's grey blank in rows 17 and 18.
  expectText(45, 17, " ", 0x77);
  expectText(45, 18, " ", 0x77);
  expectText(50, 22, "░░░░░░░░░░░░░░░░░░░░", 0x04);  // the meter row is not crossed out
}

TEST_F(ScreenImagesTest, TwoPlayersCrossOutBothLowerPanels) {
  showBoard(pc.video, 2);
  // Both crosses have the same shape, so one set of checks runs at offsets 0 and 39.
  for (const int dc : {0, 39}) {
    SCOPED_TRACE(dc);
    expectText(6 + dc, 14, "▀█▄▄▄", 0x76);
    expectText(11 + dc, 18, "HIGHSCORE", 0x08);
    expectText(20 + dc, 18, "▄█▀▀█▄▄", 0x06);
    expectText(11 + dc, 19, "TOTAL", 0x08);
    expectText(16 + dc, 19, "▄▄█▀▀", 0x06);
    expectText(22 + dc, 19, "[   ", 0x08);
    expectText(20 + dc, 21, "50", 0x0F);
    expectText(28 + dc, 21, "100", 0x0F);
    expectText(10 + dc, 22, "[", 0x08);  // the meter row is not crossed out
  }
  // Only the right cross keeps column 45's grey; the left one paints column 6 in its colours.
  expectText(45, 17, " ", 0x77);
  expectText(6, 17, " ", 0x78);
  expectText(6, 19, "█▀", 0x08);
  showBoard(pc.video, 4);
  // Going back to four players must bring the whole label back, with nothing of the cross left
  // over.
  expectText(11, 17, "THIS ROUND:[", 0x08);
}

TEST_F(ScreenImagesTest, AnyOtherCountShowsTheFourPanelBoard) {
  for (const int count : {0, 1, 4, 5, 255}) {
    // Clearing between the counts keeps the board of the previous pass from satisfying the
    // comparison.
    pc.video.clearText(0x07);
    showBoard(pc.video, count);
    EXPECT_TRUE(std::equal(pc.video.text.begin(), pc.video.text.end(), fourPlayerBoard.begin())) << count;
  }
}

TEST_F(ScreenImagesTest, TheStatusScreenHasItsTitleAndLabels) {
  showExtraMenuScreen(pc.video);
  expectText(28, 1, "E   X   T   R   A    M   E   N   U", 0x06);
  expectText(15, 5, "PLAYER :", 0x02);
  expectText(23, 5, std::string(40, ' '), 0x0F);
  // Each label is padded to 15 characters, columns 15 to 29, so that the 30-cell value fields all
  // start at column 30.
  for (const auto& [row, label] : {std::pair{7, "Total beers   :"},
                                   {8, "Can you drive :"},
                                   {9, "Time to stop  :"},
                                   {10, "Sips per min. :"},
                                   {11, "Highest Score :"}}) {
    expectText(15, row, label, 0x0E);
    expectText(30, row, std::string(30, ' '), 0x0F);
  }
  expectText(15, 13, "Total Time Played :", 0x0E);
  expectText(34, 13, std::string(30, ' '), 0x0F);
  expectText(7, 12, "██", 0x07);
  expectText(9, 12, "██", 0x77);
  EXPECT_EQ(pc.attribute(80, 20), 0x0E);
  EXPECT_EQ(pc.attribute(77, 17), 0x78);
}

TEST_F(ScreenImagesTest, RowsBelowThePicturesAreBlankWhiteAfterEveryShow) {
  platform::Console console(pc.video, pc.keyboard, pc.clock);
  for (const ScreenImage* image : {&fourPlayerBoard, &threePlayerBoard, &twoPlayerBoard, &extraMenuScreen}) {
    console.setTextColour(0x1E);
    console.moveCursor(1, 24);
    // Fills rows 24 and 25; the last character scrolls the screen, which leaves x in row 24 and a
    // row 25 in colour 0x1E. Both rows therefore differ from the blank white that the picture has
    // to put there.
    console.write(std::string(160, 'x'));
    // The cursor is put at a known place away from column 1, so a show that moved it would be
    // noticed.
    console.moveCursor(10, 24);
    showScreenImage(pc.video, *image);
    expectText(1, 24, std::string(80, ' '), 0x0F);
    expectText(1, 25, std::string(80, ' '), 0x0F);
    // Nothing blinks, and the cursor and the text colour stay as they were.
    for (std::size_t i = 1; i < image->size(); i += 2) ASSERT_LT((*image)[i], 0x80);
    EXPECT_EQ(console.cursorColumn(), 10);
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.textColour(), 0x1E);
  }
}

}  // namespace
}  // namespace bravik::screen
