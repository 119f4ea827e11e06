/*
 * Checks what the renderer sends for a video state, both as exact bytes and by its effect on a
 * screen. The frame helper renders one frame to a string; the Emulator plays that string into a
 * grid of cells, and expectShows compares the grid with the model. Renderer and Emulator both
 * remember the last frame, so the frames of a test build on each other, and each one must be fed
 * in order for the two to agree. The byte tests skip the Emulator and depend on the cursor and
 * colours that earlier frames left.
 */
#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/vga_palette.h"

namespace bravik::terminal {
namespace {

// A strict little terminal: it understands only what the renderer may send, fails the test on
// anything else, and refuses to trust the cursor column where a real terminal might disagree
// (after the last column, after a glyph of uncertain width).
class Emulator {
 public:
  // The colour 1,2,3 stands for the terminal's own default. It is none of the 16 text colours, so
  // a cell left in default colours fails the comparison even when it looks blank.
  struct Cell {
    char32_t glyph = U'?';
    platform::Rgb fg{1, 2, 3};
    platform::Rgb bg{1, 2, 3};
  };

  void feed(const std::string& bytes) {
    // Each step takes one control byte, glyph or escape sequence and returns the index after it.
    // Position and colours carry over to the next feed, but a sequence must be complete within
    // one.
    for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }
  const Cell& at(int column, int row) const {
    // Columns and rows count from 1, so column 80 of row 25 is index 24 * 80 + 79 = 1999, the last
    // cell.
    return cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStyle() const { return cursorStyle_; }
  bool inFrame() const { return inFrame_; }

 private:
  std::size_t step(const std::string& s, std::size_t i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (b == 0x1B) return escape(s, i);
    if (b == '\r') {
      // A carriage return leads to a known column whatever came before. The line feed below
      // changes the row alone and leaves any doubt about the column standing.
      column_ = 1;
      uncertain_ = false;
      return i + 1;
    }
    if (b == '\n') {
      EXPECT_LT(row_, 25) << "a line feed on the last row scrolls";
      ++row_;
      return i + 1;
    }
    EXPECT_GE(b, 0x20) << "control byte " << int(b) << " sent as text";
    EXPECT_NE(b, 0x7F);
    char32_t c = b;
    std::size_t n = 1;
    // The lead byte gives the length, and each further byte adds six bits: E2 94 80 starts as 2,
    // becomes 94h and then 2500h, the horizontal line. Forms of up to three bytes are decoded.
    if (b >= 0xE0) {
      c = b & 0x0Fu;
      n = 3;
    } else if (b >= 0xC0) {
      c = b & 0x1Fu;
      n = 2;
    }
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3Fu);
    put(c);
    return i + n;
  }

  void put(char32_t c) {
    EXPECT_FALSE(uncertain_) << "glyph written where the column is not known";
    EXPECT_TRUE(row_ >= 1 && row_ <= 25 && column_ >= 1 && column_ <= 80);
    Cell& cell = cells_[static_cast<std::size_t>((row_ - 1) * 80 + column_ - 1)];
    cell = Cell{c, fg_, bg_};
    if (column_ == 80) {
      uncertain_ = true;  // autowrap is off: no scroll, but the column is the terminal's business
    } else {
      ++column_;
      // The column is advanced by one but marked as doubtful, so the next glyph or relative move
      // fails until a carriage return or an absolute move settles it.
      if (c >= 0x80) uncertain_ = true;
    }
  }

  std::size_t escape(const std::string& s, std::size_t i) {
    EXPECT_EQ(s.at(i + 1), '[');
    std::size_t j = i + 2;
    std::string params;
    // The space is let through for the cursor style, whose sequence has one before the final q;
    // stoi later stops at it.
    while (j < s.size() &&
           (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';' || s[j] == '?' || s[j] == ' '))
      params += s[j++];
    // A sequence cut off before its final byte throws here instead of being read past the end.
    const char final = s.at(j);
    command(params, final);
    return j + 1;
  }

  static std::vector<int> numbers(const std::string& p) {
    std::vector<int> v;
    std::size_t k = 0;
    while (k < p.size()) {
      std::size_t e = p.find(';', k);
      if (e == std::string::npos) e = p.size();
      // An empty parameter counts as 0, so ";5" gives 0 and 5, while an empty string gives an
      // empty list.
      v.push_back(e > k ? std::stoi(p.substr(k, e - k)) : 0);
      k = e + 1;
    }
    return v;
  }

  void command(const std::string& p, char final) {
    if (p == "?2026" && final == 'h') {
      // Frames may not nest: a begin must find no frame open, and the end below must find one.
      EXPECT_FALSE(inFrame_);
      inFrame_ = true;
    } else if (p == "?2026" && final == 'l') {
      EXPECT_TRUE(inFrame_);
      inFrame_ = false;
    } else if (p == "?25" && (final == 'h' || final == 'l')) {
      cursorVisible_ = final == 'h';
    } else if (final == 'q') {
      cursorStyle_ = std::stoi(p);
    } else if (final == 'm') {
      sgr(numbers(p));
    } else if (p == "2" && final == 'J') {
      // Clearing fills with the current colours and leaves the cursor where it was. After a reset
      // these are the default colours, so a cleared cell does not yet count as drawn in black.
      cells_.fill(Cell{U' ', fg_, bg_});
    } else {
      const std::vector<int> v = numbers(p);
      // A missing or zero count means one step, as in a real terminal.
      const int n = v.empty() || v[0] == 0 ? 1 : v[0];
      switch (final) {
        case 'H':
          row_ = v.size() > 0 && v[0] ? v[0] : 1;
          column_ = v.size() > 1 && v[1] ? v[1] : 1;
          uncertain_ = false;
          break;
        case 'G':
          column_ = n;
          uncertain_ = false;
          break;
        case 'C':
          // Relative moves start from the current column, so they are refused while it is in
          // doubt; H and G name the column and clear the doubt.
          EXPECT_FALSE(uncertain_);
          column_ += n;
          break;
        case 'D':
          EXPECT_FALSE(uncertain_);
          column_ -= n;
          break;
        case 'B':
          EXPECT_FALSE(uncertain_);
          row_ += n;
          break;
        default: ADD_FAILURE() << "unexpected sequence " << p << final;
      }
      // A real terminal would stop at the edge and hide the mistake; here a move off the screen
      // fails.
      EXPECT_TRUE(row_ >= 1 && row_ <= 25 && column_ >= 1 && column_ <= 80);
    }
  }

  void sgr(const std::vector<int>& v) {
    for (std::size_t k = 0; k < v.size(); ++k) {
      const int n = v[k];
      // Extended colours take several parameters. In 38;5;227;48;5;130 the index 227 is read two
      // places after 38, and skipping two more lets the loop continue at 48. Indexed and 16-colour
      // values are stored with a marker, 5 or 16, in the first field, as no palette is consulted
      // here.
      if ((n == 38 || n == 48) && v.at(k + 1) == 2) {
        const platform::Rgb c{static_cast<std::uint8_t>(v.at(k + 2)), static_cast<std::uint8_t>(v.at(k + 3)),
                              static_cast<std::uint8_t>(v.at(k + 4))};
        (n == 38 ? fg_ : bg_) = c;
        k += 4;
      } else if ((n == 38 || n == 48) && v.at(k + 1) == 5) {
        (n == 38 ? fg_ : bg_) = platform::Rgb{5, 0, static_cast<std::uint8_t>(v.at(k + 2))};  // index marker
        k += 2;
      } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
        fg_ = platform::Rgb{16, 0, static_cast<std::uint8_t>(n)};
      } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
        bg_ = platform::Rgb{16, 0, static_cast<std::uint8_t>(n)};
      } else {
        EXPECT_EQ(n, 0) << "unexpected SGR";
        fg_ = bg_ = platform::Rgb{1, 2, 3};  // the terminal's own default
      }
    }
  }

  std::array<Cell, 2000> cells_{};
  int row_ = 1;
  int column_ = 1;
  // The column counts as unknown at the start, so the first glyph has to be preceded by an
  // absolute move or a carriage return.
  bool uncertain_ = true;
  platform::Rgb fg_{1, 2, 3};
  platform::Rgb bg_{1, 2, 3};
  bool cursorVisible_ = true;
  int cursorStyle_ = 0;
  bool inFrame_ = false;
};

// Checks every cell of a text screen against the model in 24-bit colour.
void expectShows(const Emulator& term, const platform::VideoState& video, bool blinkVisible,
                 platform::CodePage codePage = platform::CodePage::cp437()) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const std::uint8_t attr = video.attribute(c, r);
      // Bits 4 to 6 are the background, bits 0 to 3 the foreground and bit 7 the blink. For 8Eh
      // that is yellow on black, and in the hidden phase the foreground becomes the background, 0.
      const int bg = (attr >> 4) & 7;
      const int fg = ((attr & 0x80) && !blinkVisible) ? bg : attr & 15;
      char32_t glyph = codePage.glyph(video.character(c, r));
      // A no-break space, or a glyph in its own background colour, is expected as a plain blank.
      // The foreground of a blank cannot be seen, so it is not compared below.
      if (glyph == 0xA0 || fg == bg) glyph = U' ';
      const Emulator::Cell& cell = term.at(c, r);
      ASSERT_EQ(cell.glyph, glyph) << "column " << c << " row " << r;
      ASSERT_EQ(cell.bg, platform::vgaPalette[static_cast<std::size_t>(bg)]) << "column " << c << " row " << r;
      if (glyph != U' ') {
        ASSERT_EQ(cell.fg, platform::vgaPalette[static_cast<std::size_t>(fg)]) << c << "," << r;
      }
    }
  }
}

std::string frame(TerminalRenderer& renderer, const platform::VideoState& video, bool blink = true) {
  std::string out;
  // Rendering also updates what the renderer believes is on the screen, so a second call with the
  // same state gives an empty string.
  renderer.render(video, blink, out);
  return out;
}

const std::string open = "\x1b[?2026h";
const std::string close = "\x1b[?2026l";

TEST(TerminalRenderer, FirstFrameDrawsEverythingThenNothingUntilAChange) {
  platform::VideoState video;
  for (int i = 0; i < 256; ++i)
    video.putCell(1 + i % 80, 1 + i / 80, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i));
  video.putCell(80, 25, 0xDB, 0x4E);  // the bottom-right cell
  video.setCursorShape(platform::cursorHidden);
  TerminalRenderer renderer(ColourDepth::trueColour);
  Emulator term;
  const std::string first = frame(renderer, video);
  // The 8 is the length of the reset and the clear, four bytes each. The reset must come first,
  // because clearing uses the current colours.
  ASSERT_EQ(first.substr(0, open.size() + 8), open + "\x1b[0m\x1b[2J");
  ASSERT_EQ(first.substr(first.size() - close.size()), close);
  term.feed(first);
  expectShows(term, video, true);
  EXPECT_FALSE(term.cursorVisible());
  EXPECT_FALSE(term.inFrame());
  EXPECT_EQ(frame(renderer, video), "");
}

TEST(TerminalRenderer, TheNordicCodePageDrawsItsOwnLetters) {
  platform::VideoState video;
  for (int i = 0; i < 256; ++i) video.putCell(1 + i % 80, 1 + i / 80, static_cast<std::uint8_t>(i), 0x07);
  video.setCursorShape(platform::cursorHidden);
  TerminalRenderer renderer(ColourDepth::trueColour, platform::CodePage::cp865());
  Emulator term;
  term.feed(frame(renderer, video));
  expectShows(term, video, true, platform::CodePage::cp865());
  // Byte 9Bh is 155, which lies in column 76 of row 2; EDh is 237, in column 78 of row 3.
  EXPECT_EQ(term.at(1 + 0x9B % 80, 1 + 0x9B / 80).glyph, U'\u00F8');  // ø, where 437 has ¢
  EXPECT_EQ(term.at(1 + 0xED % 80, 1 + 0xED / 80).glyph, U'\u03C6');  // φ, as in 437
}

TEST(TerminalRenderer, ChangesGiveTheExpectedMinimalBytes) {
  platform::VideoState video;
  video.setCursorShape(platform::cursorHidden);
  TerminalRenderer renderer(ColourDepth::ansi16);
  // This full first frame is thrown away; it sets the state against which the short frames below
  // are worked out.
  frame(renderer, video);

  video.putCell(30, 12, 'X', 0x07);
  EXPECT_EQ(frame(renderer, video), open + "\x1b[12;30H\x1b[37mX" + close);
  // Same colours, two cells apart: the unchanged blank between is re-sent, no move.
  video.putCell(32, 12, 'Y', 0x07);
  EXPECT_EQ(frame(renderer, video), open + " Y" + close);
  // A far hop right on the same row uses a relative move; new colours only as needed.
  video.putCell(50, 12, 'Z', 0x1E);
  // Y left the cursor in column 33, so column 50 is 17 further on. Attribute 1Eh is yellow (93) on
  // blue (44).
  EXPECT_EQ(frame(renderer, video), open + "\x1b[17C\x1b[93;44mZ" + close);
  // A run in one colour is one colour change; the next row's start is reached by CR LF.
  video.putCell(1, 13, 'a', 0x0E);
  video.putCell(2, 13, 'b', 0x0E);
  video.putCell(3, 13, 'c', 0x0E);
  // The yellow of Z is still set and 0Eh wants it too, so only the background goes back to black.
  EXPECT_EQ(frame(renderer, video), open + "\r\n\x1b[40mabc" + close);
  // A blank's foreground is never set: only the background changes.
  video.putCell(4, 13, ' ', 0x5A);
  EXPECT_EQ(frame(renderer, video), open + "\x1b[45m " + close);
  // A glyph of uncertain width: the next cell is drawn again at an absolute column.
  video.putCell(10, 20, 0xC4, 0x07);
  EXPECT_EQ(frame(renderer, video), open + "\x1b[20;10H\x1b[37;40m\xe2\x94\x80\x1b[11G " + close);
}

TEST(TerminalRenderer, BlinkTogglesOnlyTheBlinkingCells) {
  platform::VideoState video;
  video.setCursorShape(platform::cursorHidden);
  video.putCell(5, 3, 'N', 0x8E);
  video.putCell(6, 3, 'o', 0x8E);
  TerminalRenderer renderer(ColourDepth::ansi16);
  frame(renderer, video, true);
  EXPECT_TRUE(platform::hasBlinkingCells(video));
  EXPECT_EQ(frame(renderer, video, false), open + "\x1b[3;5H  " + close);
  // The two blanks left the cursor in column 7, and two steps back reach column 5 again.
  EXPECT_EQ(frame(renderer, video, true), open + "\x1b[2DNo" + close);  // colours unchanged
  EXPECT_EQ(frame(renderer, video, true), "");
  EXPECT_TRUE(platform::blinkVisibleAt(0));
  EXPECT_FALSE(platform::blinkVisibleAt(platform::blinkPhaseMs));
  // Three milliseconds into the second phase, the next change is at the end of that phase.
  EXPECT_EQ(platform::nextBlinkToggle(platform::blinkPhaseMs + 3), 2 * platform::blinkPhaseMs);
  EXPECT_GE(platform::blinkPhaseMs, 200u);
  EXPECT_LE(platform::blinkPhaseMs, 300u);
}

TEST(TerminalRenderer, CursorShownOnlyWhereTheDosCursorIsVisible) {
  platform::VideoState video;
  TerminalRenderer renderer(ColourDepth::trueColour);
  Emulator term;
  // The model counts the cursor from 0 and the terminal from 1, so 9, 4 must show up as column 10,
  // row 5.
  video.setCursorPosition(9, 4);
  term.feed(frame(renderer, video));
  EXPECT_TRUE(term.cursorVisible());
  EXPECT_EQ(term.row(), 5);
  EXPECT_EQ(term.column(), 10);
  EXPECT_EQ(term.cursorStyle(), 3);  // 0607h: underline
  video.setCursorShape(platform::cursorHidden);
  EXPECT_EQ(frame(renderer, video), open + "\x1b[?25l" + close);
  video.setCursorShape(0x0007);
  term.feed(frame(renderer, video));
  EXPECT_TRUE(term.cursorVisible());
  EXPECT_EQ(term.cursorStyle(), 1);  // full cell: block
  video.setCursorPosition(0, 25);    // off the screen: hidden
  term.feed(frame(renderer, video));
  EXPECT_FALSE(term.cursorVisible());
}

TEST(TerminalRenderer, Mode13hCellsAreTwoColumnsWide) {
  platform::VideoState video;
  video.setMode(platform::modeGraphics);
  video.setCursorPosition(0, 0);
  video.writeCharacter('A', 14);
  // Cell 39 of the 40 covers terminal columns 2 * 39 + 1 = 79 and 80, so the heart stands in 79
  // and a blank follows it.
  video.setCursorPosition(39, 24);
  video.writeCharacter(0x03, 12);
  TerminalRenderer renderer(ColourDepth::trueColour);
  Emulator term;
  term.feed(frame(renderer, video));
  EXPECT_EQ(term.at(1, 1).glyph, U'A');
  EXPECT_EQ(term.at(1, 1).fg, platform::vgaPalette[14]);
  EXPECT_EQ(term.at(2, 1).glyph, U' ');
  EXPECT_EQ(term.at(79, 25).glyph, U'\u2665');
  EXPECT_EQ(term.at(80, 25).glyph, U' ');
  EXPECT_EQ(term.at(80, 25).bg, platform::vgaPalette[0]);
  EXPECT_FALSE(term.cursorVisible());
  // Back to text mode: everything is redrawn as text.
  video.setMode(platform::modeText);
  video.putCell(1, 1, 'T', 0x1F);
  term.feed(frame(renderer, video));
  expectShows(term, video, true);
}

TEST(TerminalRenderer, RandomChangesAlwaysLeaveTheTerminalShowingTheModel) {
  // The fixed seed makes a failing pass come out the same on the next run.
  std::mt19937 rng(1234);
  platform::VideoState video;
  TerminalRenderer renderer(ColourDepth::trueColour);
  Emulator term;
  for (int pass = 0; pass < 150; ++pass) {
    const int changes = static_cast<int>(rng() % 40);
    for (int k = 0; k < changes; ++k) {
      const int c = 1 + static_cast<int>(rng() % 80);
      const int r = 1 + static_cast<int>(rng() % 25);
      // Mostly a few glyphs and colours, so neighbours often match and gaps get filled.
      const auto ch = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() % 256 : "ab -"[rng() % 4]);
      const auto attr = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() % 256 : 0x07);
      video.putCell(c, r, ch, attr);
    }
    if (pass % 7 == 0) video.setCursorShape(rng() % 2 ? platform::cursorHidden : platform::cursorUnderline);
    video.setCursorPosition(static_cast<std::uint8_t>(rng() % 80), static_cast<std::uint8_t>(rng() % 25));
    // Forgetting the screen midway forces a full redraw, which must end with the same picture as
    // the small updates.
    if (pass == 100) renderer.invalidate();
    const bool blink = rng() % 2 == 0;
    term.feed(frame(renderer, video, blink));
    // A failed ASSERT inside the helper only returns from the helper; this wrapper stops the test
    // at the first wrong pass.
    ASSERT_NO_FATAL_FAILURE(expectShows(term, video, blink)) << "pass " << pass;
    ASSERT_EQ(term.cursorVisible(), video.cursorVisible());
    if (video.cursorVisible()) {
      ASSERT_EQ(term.row(), video.cursorRow + 1);
      ASSERT_EQ(term.column(), video.cursorColumn + 1);
    }
  }
}

TEST(TerminalRenderer, ColourDepthsUseTheNearestColours) {
  // The nearest xterm-256 entries of the 16 text colours (cube and grey ramp only).
  const std::array<int, 16> expected256{16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  // Brown, AA5500h, shows the sum: the nearest cube levels are 175, 95 and 0, steps 3, 1 and 0, so
  // the entry is 16 + 3 * 36 + 1 * 6 = 130.
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(platform::nearestXterm256(platform::vgaPalette[i]), expected256[i]) << i;
  EXPECT_EQ(platform::vgaPalette[6], (platform::Rgb{0xAA, 0x55, 0x00}));  // brown, not dark yellow
  EXPECT_EQ(platform::vgaPalette[9], (platform::Rgb{0x55, 0x55, 0xFF}));
  // The two numberings swap red and blue: the VGA has blue at 1 and red at 4, ANSI has red at 1
  // and blue at 4.
  EXPECT_EQ(platform::nearestAnsi16(platform::vgaPalette[1]), 4);   // blue
  EXPECT_EQ(platform::nearestAnsi16(platform::vgaPalette[6]), 3);   // brown is the terminal's yellow
  EXPECT_EQ(platform::nearestAnsi16(platform::vgaPalette[12]), 9);  // light red
  EXPECT_EQ(platform::nearestAnsi16(platform::vgaPalette[40]), 1);  // mode 13h pure red

  platform::VideoState video;
  video.setCursorShape(platform::cursorHidden);
  video.putCell(1, 1, 'x', 0x6E);
  for (const auto& [depth, colours] : {std::pair{ColourDepth::xterm256, std::string("\x1b[38;5;227;48;5;130mx")},
                                       std::pair{ColourDepth::ansi16, std::string("\x1b[93;43mx")}}) {
    // A new renderer for each depth draws a full first frame, so the colours of the x are sure to
    // be sent.
    TerminalRenderer renderer(depth);
    EXPECT_NE(frame(renderer, video).find(colours), std::string::npos);
  }
}

}  // namespace
}  // namespace bravik::terminal
