/*
 * Checks the pixels that FrameRenderer makes from a platform::VideoState, in text mode (720x400)
 * and in graphics mode (320x200). A test changes the state, calls render with the blink phase and
 * then the cursor phase, and reads the frame back through pixel or cellPicture. The renderer keeps
 * its last frame, so the order of render calls matters: the count a call returns covers only the
 * cells that differ from the call before. quietScreen hides the cursor where it would disturb a
 * picture or a count.
 */
#include "window/frame_renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/vga_palette.h"
#include "window/psf_font.h"
#include "window_fixture.h"

namespace bravik::window {
namespace {

using testing::testFonts;

// Alpha is FFh because pixels are compared whole: a colour with another alpha would match nothing
// in the frame.
Rgba palette(int colour) {
  const platform::Rgb c = platform::vgaPalette[static_cast<std::size_t>(colour)];
  return Rgba{c.r, c.g, c.b, 0xFF};
}

// The pixels of one text cell (column, row from 1) as a picture of '#' (fg) and '.' (bg).
std::vector<std::string> cellPicture(const FrameRenderer& r, int column, int row, Rgba fg, Rgba bg) {
  std::vector<std::string> lines;
  for (int y = 0; y < textCellHeight; ++y) {
    std::string line;
    for (int x = 0; x < textCellWidth; ++x) {
      const Rgba p = r.pixel((column - 1) * textCellWidth + x, (row - 1) * textCellHeight + y);
      // A pixel of neither colour becomes '?', so a wrong colour fails the comparison instead of
      // passing for background. With fg equal to bg every match would read '#'.
      line += p == fg ? '#' : p == bg ? '.' : '?';
    }
    lines.push_back(line);
  }
  return lines;
}

platform::VideoState quietScreen() {
  platform::VideoState v;
  v.setCursorShape(platform::cursorHidden);
  return v;
}

TEST(FrameRenderer, TextCellsAre9x16InThePaletteColours) {
  FrameRenderer r(testFonts());
  platform::VideoState v = quietScreen();
  // putCell counts columns and rows from 1. The attribute's low digit is the foreground and the
  // high one the background: 1Eh is colour 14 on colour 1.
  v.putCell(3, 2, 'A', 0x1E);  // yellow on blue
  v.putCell(4, 2, 'B', 0x4F);  // white on red
  r.render(v, true, true);
  EXPECT_EQ(r.width(), 720);
  EXPECT_EQ(r.height(), 400);
  const auto a = cellPicture(r, 3, 2, palette(14), palette(1));
  for (const auto& line : a) EXPECT_EQ(line, "#......#.") << "a blank ninth column for letters";
  for (const auto& line : cellPicture(r, 4, 2, palette(15), palette(4))) EXPECT_EQ(line, "########.");
  EXPECT_EQ(r.pixel(0, 0), palette(0));
  EXPECT_EQ(r.pixel(719, 399), palette(0));
}

TEST(FrameRenderer, LineDrawingCharactersRepeatTheirEighthColumnIntoTheNinth) {
  CellFont font = testing::testFont(16);
  // Sixteen bytes a glyph, so c * 16 + 7 is row 7 of character c; 01h lights only its rightmost
  // pixel, the one that may be repeated.
  for (int c = 0xBF; c <= 0xE0; ++c) font.rows[static_cast<std::size_t>(c * 16 + 7)] = 0x01;
  FrameRenderer r(VgaFonts{font, testing::testFont(8)});
  platform::VideoState v = quietScreen();
  // BFh to E0h fill columns 1 to 34 of the first row. The two end characters lie just outside the
  // joining range C0h to DFh and must keep a blank ninth column.
  for (int c = 0xBF; c <= 0xE0; ++c) v.putCell(c - 0xBF + 1, 1, static_cast<std::uint8_t>(c), 0x07);
  r.render(v, true, true);
  for (int c = 0xBF; c <= 0xE0; ++c) {
    const auto picture = cellPicture(r, c - 0xBF + 1, 1, palette(7), palette(0));
    const bool joins = c >= 0xC0 && c <= 0xDF;
    EXPECT_EQ(picture[7], joins ? ".......##" : ".......#.") << "character " << std::hex << c;
    EXPECT_EQ(picture[6], ".........");
  }
}

TEST(FrameRenderer, BlinkingCellsLoseTheirGlyphInTheOffPhaseAndKeepTheBackground) {
  FrameRenderer r(testFonts());
  platform::VideoState v = quietScreen();
  // The value is AEh: bit 7 asks for blinking and is not part of the background, which is
  // therefore 2 and not 10.
  v.putCell(10, 5, 'B', 0x8E | 0x20);  // blinking yellow on green
  v.putCell(11, 5, 'B', 0x0E | 0x20);  // the same, not blinking
  r.render(v, true, true);
  EXPECT_EQ(cellPicture(r, 10, 5, palette(14), palette(2))[0], "########.");
  EXPECT_EQ(r.render(v, false, true), 1) << "only the blinking cell changes";
  for (const auto& line : cellPicture(r, 10, 5, palette(14), palette(2))) EXPECT_EQ(line, ".........");
  EXPECT_EQ(cellPicture(r, 11, 5, palette(14), palette(2))[0], "########.");
  EXPECT_EQ(r.render(v, true, true), 1);
  EXPECT_EQ(cellPicture(r, 10, 5, palette(14), palette(2))[15], "########.");
}

TEST(FrameRenderer, TheCursorIsAnUnderlineInTheCellsColourThatBlinksAndCanBeHidden) {
  FrameRenderer r(testFonts());
  platform::VideoState v;
  // A space lights no pixels itself, so whatever shows in colour 12 is the cursor.
  v.putCell(20, 10, ' ', 0x1C);
  // Cursor positions count from 0, unlike putCell's: (19, 9) is the cell put at (20, 10).
  v.setCursorPosition(19, 9);
  v.setCursorShape(platform::cursorUnderline);
  r.render(v, true, true);
  const auto on = cellPicture(r, 20, 10, palette(12), palette(1));
  // The cursor fills all nine columns, although a letter leaves the ninth blank.
  for (int y = 0; y < 16; ++y)
    EXPECT_EQ(on[static_cast<std::size_t>(y)], y == 13 || y == 14 ? "#########" : ".........") << y;
  EXPECT_EQ(r.render(v, true, false), 1);
  EXPECT_EQ(cellPicture(r, 20, 10, palette(12), palette(1))[13], ".........");
  // The cursor phase is on again in the next render, so only the hidden shape can keep the row
  // blank.
  v.setCursorShape(platform::cursorHidden);
  r.render(v, true, true);
  EXPECT_EQ(cellPicture(r, 20, 10, palette(12), palette(1))[13], ".........");
}

TEST(FrameRenderer, CursorShapesFollowTheVgaBios) {
  struct Case {
    std::uint16_t shape;
    std::optional<std::pair<int, int>> lines;
  };
  const std::vector<Case> table{{0x0607, std::pair{13, 14}}, {0x0007, std::pair{1, 14}},
                                {0x0D0E, std::pair{13, 14}}, {0x000F, std::pair{0, 15}},
                                {0x2020, std::nullopt},      {0x2607, std::nullopt},
                                {0x0706, std::nullopt},      {0x0E1F, std::pair{14, 15}}};
  for (const Case& c : table) {
    const auto got = cursorLines(c.shape);
    // This must stop the test on a mismatch, since c.lines is dereferenced below on the strength
    // of got alone.
    ASSERT_EQ(got.has_value(), c.lines.has_value()) << std::hex << c.shape;
    if (got) {
      EXPECT_EQ(std::pair(got->first, got->last), *c.lines) << std::hex << c.shape;
    }
  }
}

TEST(FrameRenderer, Mode13hIs320x200With8x8GlyphsOnBlack) {
  FrameRenderer r(testFonts());
  platform::VideoState v;
  v.setMode(platform::modeGraphics);
  // Counted from 0 in 8x8 cells: column 5 and row 3 put the glyph's corner at pixel (40, 24).
  v.setCursorPosition(5, 3);
  v.writeCharacter('A', 13);
  r.render(v, true, true);
  EXPECT_EQ(r.width(), 320);
  EXPECT_EQ(r.height(), 200);
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(r.pixel(40, 24 + y), palette(13));
    EXPECT_EQ(r.pixel(41, 24 + y), palette(0));
    EXPECT_EQ(r.pixel(47, 24 + y), palette(13));
  }
  v.setMode(platform::modeText);
  r.render(v, true, true);
  EXPECT_EQ(r.width(), 720) << "back in text mode the frame is 720x400 again";
}

TEST(FrameRenderer, AnUnchangedScreenDrawsNothingAndChangesDrawOnlyTheirCells) {
  FrameRenderer r(testFonts());
  platform::VideoState v = quietScreen();
  // The first render has no earlier frame to compare with and draws all 80 * 25 cells.
  EXPECT_EQ(r.render(v, true, true), 2000);
  EXPECT_EQ(r.render(v, true, true), 0);
  EXPECT_EQ(r.render(v, false, false), 0) << "no blinking cell, no cursor: the phases change nothing";
  EXPECT_EQ(r.changed(), PixelRect{});
  v.putCell(3, 2, 'A', 0x07);
  v.putCell(5, 4, 'A', 0x07);
  EXPECT_EQ(r.render(v, true, true), 2);
  // The rectangle is left, top, width, height. Columns 3 to 5 start at pixel 18 and are 27 wide;
  // rows 2 to 4 start at 16 and are 48 high, so undrawn cells between the two changes are
  // included.
  EXPECT_EQ(r.changed(), (PixelRect{2 * 9, 1 * 16, 3 * 9, 3 * 16})) << "the bounds of the cells drawn";
  r.invalidate();
  EXPECT_EQ(r.render(v, true, true), 2000);
  EXPECT_EQ(r.changed(), (PixelRect{0, 0, 720, 400}));
}

TEST(FrameRenderer, DrawingOnlyTheChangesGivesTheSameFrameAsDrawingEverything) {
  // The fixed seed lets a failing step be repeated.
  std::mt19937 random(7);
  FrameRenderer incremental(testFonts());
  platform::VideoState v;
  for (int step = 0; step < 50; ++step) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The mode flips at steps 14, 29 and 44, so the kept frame has to survive a change of size in
    // both directions.
    if (step % 15 == 14) v.setMode(v.mode == platform::modeText ? platform::modeGraphics : platform::modeText);
    // Between 0 and 19 changes a step; with 0, only the cursor or the phases may differ from the
    // last frame.
    for (int k = pick(20); k > 0; --k) {
      if (v.mode == platform::modeText) {
        // C4h is in the mix for its ninth column, and the attribute covers all 256 values,
        // blinking ones included.
        v.putCell(pick(80) + 1, pick(25) + 1, static_cast<std::uint8_t>("AB\xC4 "[pick(4)]),
                  static_cast<std::uint8_t>(pick(256)));
      } else {
        v.setCursorPosition(static_cast<std::uint8_t>(pick(40)), static_cast<std::uint8_t>(pick(25)));
        v.writeCharacter(static_cast<std::uint8_t>("AB "[pick(3)]), static_cast<std::uint8_t>(pick(16)));
      }
    }
    if (v.mode == platform::modeText) {
      // Moving the cursor also tests the cell it leaves, which must be redrawn though its contents
      // are the same.
      v.setCursorPosition(static_cast<std::uint8_t>(pick(80)), static_cast<std::uint8_t>(pick(25)));
      v.setCursorShape(pick(3) == 0 ? platform::cursorHidden : platform::cursorUnderline);
    }
    const bool blink = pick(2) == 0;
    const bool cursor = pick(2) == 0;
    incremental.render(v, blink, cursor);
    // A new renderer has nothing to reuse and draws the whole screen, which makes it the
    // reference.
    FrameRenderer fresh(testFonts());
    fresh.render(v, blink, cursor);
    // Both ranges are given with their ends, so frames of different sizes fail too.
    ASSERT_TRUE(std::equal(fresh.pixels().begin(), fresh.pixels().end(), incremental.pixels().begin(),
                           incremental.pixels().end()))
        << "step " << step;
  }
}

TEST(FrameRenderer, GlyphsComeFromTheConsoleFontFiles) {
  BRAVIK_REQUIRE_SYSTEM_FONTS(fonts);
  // The font files' own glyphs, looked up by their tables: 'g' from the first text font, the
  // double-line B9h from FullGreek-VGA16 (the first draws double lines with its single ones).
  const auto folder = std::filesystem::path("/usr/share/consolefonts");
  FrameRenderer r(*fonts);
  platform::VideoState v = quietScreen();
  v.putCell(1, 1, 'g', 0x0F);
  v.putCell(2, 1, 0xB9, 0x0F);
  r.render(v, true, true);
  for (const auto& [column, codePoint, name] : {std::tuple{1, char32_t{U'g'}, textFontNames()[0]},
                                                std::tuple{2, char32_t{0x2563}, "FullGreek-VGA16.psf.gz"}}) {
    const auto file = folder / name;
    // The skip leaves the whole test, not just this round of the loop.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " not installed";
    const PsfFont psf = loadPsf(file);
    // glyphCount() stands for "not found": the search runs while glyph still holds it, and the
    // assertion below rejects it.
    std::size_t glyph = psf.glyphCount();
    for (std::size_t g = 0; g < psf.unicode.size() && glyph == psf.glyphCount(); ++g)
      for (const char32_t c : psf.unicode[g])
        if (c == codePoint) glyph = g;
    ASSERT_LT(glyph, psf.glyphCount());
    const auto picture = cellPicture(r, column, 1, palette(15), palette(0));
    for (int y = 0; y < 16; ++y) {
      // One byte a row and 16 rows a glyph, so this holds only for a font 8 wide and 16 high.
      const std::uint8_t bits = psf.rows[glyph * 16 + static_cast<std::size_t>(y)];
      std::string expected;
      for (int x = 0; x < 8; ++x) expected += (bits & (0x80 >> x)) != 0 ? '#' : '.';
      expected += column == 2 ? expected.back() : '.';  // B9h is a line-drawing character
      EXPECT_EQ(picture[static_cast<std::size_t>(y)], expected) << "column " << column << " line " << y;
    }
  }
}

}  // namespace
}  // namespace bravik::window
