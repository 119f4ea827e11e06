/*
 * Feeds byte strings to the ANSI driver and checks the characters, colours and cursor they leave
 * on a screen. A table of inputs and expected results is run by one test, and the tests after it
 * cover what a row cannot: a cursor moved from outside, state kept between pictures, sequences
 * that must leave no trace, and random bytes. The driver draws straight into a VideoState, which
 * the tests then read. That screen's cursor counts from 0 while its character and attribute
 * lookups count from 1, so the two differ by one throughout.
 */
#include "platform/ansi_driver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace bravik::platform {
namespace {

struct Cell {
  int column;  // counted from 1
  int row;
  char character;
  std::uint8_t attribute;
};

// One row of the table. Only the listed cells are looked at, so an empty list checks just the
// cursor and the attribute.
struct Case {
  const char* what;
  std::string input;
  std::vector<Cell> cells;
  int cursorColumn;  // counted from 1
  int cursorRow;
  std::uint8_t attribute;
};

void feed(AnsiDriver& driver, const std::string& bytes) {
  // The cast keeps bytes from 0x80 up in range where char is signed.
  for (char c : bytes) driver.write(static_cast<std::uint8_t>(c));
}

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// An attribute holds the foreground in bits 0 to 2, intensity in bit 3, the background in bits 4
// to 6 and blink in bit 7. ANSI numbers red 1 and blue 4, the PC the other way round. So
// "1;5;33;44" gives 6 for yellow, 8 for bold, 0x10 for blue behind and 0x80 for blink: 0x9e.
// Counts wrap at 256: 300 becomes 44, and from column 1 the cursor reaches 45.
const std::vector<Case>& driverCases() {
  static const std::vector<Case> cases{
      {"plain text in grey", "AB", {{1, 1, 'A', 0x07}, {2, 1, 'B', 0x07}}, 3, 1, 0x07},
      {"home by default", "\x1b[5;5HX\x1b[H", {{5, 5, 'X', 0x07}}, 1, 1, 0x07},
      {"f like H, 0 means 1", "\x1b[0;0fX", {{1, 1, 'X', 0x07}}, 2, 1, 0x07},
      {"missing column is 1", "\x1b[7HX", {{1, 7, 'X', 0x07}}, 2, 7, 0x07},
      {"column clamped to 80", "\x1b[3;99H", {}, 80, 3, 0x07},
      {"row past 25 ignores the move", "\x1b[4;4H\x1b[26;1H", {}, 4, 4, 0x07},
      {"row 25 allowed", "\x1b[25;80H", {}, 80, 25, 0x07},
      {"up clamps at row 1", "\x1b[3;5H\x1b[9A", {}, 5, 1, 0x07},
      {"up by default 1", "\x1b[3;5H\x1b[A", {}, 5, 2, 0x07},
      {"down clamps at row 25", "\x1b[20;5H\x1b[99B", {}, 5, 25, 0x07},
      {"forward clamps at 80, no wrap", "\x1b[2;70H\x1b[20C", {}, 80, 2, 0x07},
      {"back clamps at 1", "\x1b[2;5H\x1b[9D", {}, 1, 2, 0x07},
      {"counts in 8 bits: 300 is 44", "\x1b[300C", {}, 45, 1, 0x07},
      {"count 256 is 0, meaning 1", "\x1b[256C", {}, 2, 1, 0x07},
      {"save and restore", "\x1b[4;9H\x1b[s\x1b[20;1H\x1b[u", {}, 9, 4, 0x07},
      {"restore without save homes", "\x1b[4;9H\x1b[u", {}, 1, 1, 0x07},
      {"2J clears in the attribute, homes",
       "\x1b[10;10HX\x1b[44m\x1b[2J",
       {{10, 10, ' ', 0x17}, {80, 25, ' ', 0x17}},
       1,
       1,
       0x17},
      {"0J clears the whole screen too", "\x1b[10;10HX\x1b[0J", {{10, 10, ' ', 0x07}}, 1, 1, 0x07},
      {"K clears to the end of line",
       "ABCD\x1b[1;2H\x1b[41m\x1b[1K",
       {{1, 1, 'A', 0x07}, {2, 1, ' ', 0x47}, {80, 1, ' ', 0x47}},
       2,
       1,
       0x47},
      {"bold red", "\x1b[1;31mR", {{1, 1, 'R', 0x0c}}, 2, 1, 0x0c},
      {"bold black is dark grey", "\x1b[1;30m", {}, 1, 1, 0x08},
      {"blink yellow on blue", "\x1b[0;1;5;33;44m", {}, 1, 1, 0x9e},
      {"4 is blue text", "\x1b[4m", {}, 1, 1, 0x01},
      {"7 is not a swap", "\x1b[1;33;44m\x1b[7m", {}, 1, 1, 0x78},
      {"8 keeps intensity", "\x1b[1;37m\x1b[8m", {}, 1, 1, 0x08},
      {"no parameter resets", "\x1b[1;33;44m\x1b[m", {}, 1, 1, 0x07},
      {"empty slot resets", "\x1b[1;;31m", {}, 1, 1, 0x04},
      {"ANSI green cyan magenta", "\x1b[32;46m", {}, 1, 1, 0x32},
      {"background keeps foreground", "\x1b[35m\x1b[45m", {}, 1, 1, 0x55},
      {"unknown SGR values ignored", "\x1b[1;22;39;99m", {}, 1, 1, 0x0f},
      {"CR to column 1", "ABC\rX", {{1, 1, 'X', 0x07}, {2, 1, 'B', 0x07}}, 2, 1, 0x07},
      {"LF keeps the column", "AB\nC", {{3, 2, 'C', 0x07}}, 4, 2, 0x07},
      {"BS is non-destructive", "AB\bX", {{1, 1, 'A', 0x07}, {2, 1, 'X', 0x07}}, 3, 1, 0x07},
      {"BS stops at column 1", "\x1b[3;1H\b", {}, 1, 3, 0x07},
      {"BEL shows nothing", "A\aB", {{2, 1, 'B', 0x07}}, 3, 1, 0x07},
      {"TAB to the next multiple of 8", "AB\tC", {{3, 1, ' ', 0x07}, {9, 1, 'C', 0x07}}, 10, 1, 0x07},
      // DOS counts the printable bytes of escape sequences too: "[1m" and A make 4.
      {"TAB counts escape bytes", "\x1b[1mA\tB", {{6, 1, 'B', 0x0f}}, 7, 1, 0x0f},
      {"^Z shows nothing",
       "A\x1a"
       "B",
       {{2, 1, 'B', 0x07}},
       3,
       1,
       0x07},
      {"00h is a blank cell",
       std::string("\x1b[41m") + '\0' + "A",
       {{1, 1, 0, 0x47}, {2, 1, 'A', 0x47}},
       3,
       1,
       0x47},
      {"control glyphs are drawn", "\x01\x1b\x1b[1m\x7f", {{1, 1, 0x01, 0x07}, {2, 1, 0x7f, 0x0f}}, 3, 1, 0x0f},
      {"immediate wrap at column 80", repeat('x', 80), {{80, 1, 'x', 0x07}}, 1, 2, 0x07},
      {"80 characters then CR LF leave a blank line",
       repeat('x', 80) + "\r\nY",
       {{1, 2, ' ', 0x07}, {1, 3, 'Y', 0x07}},
       2,
       3,
       0x07},
      {"wrap off keeps overwriting column 80",
       "\x1b[=7l\x1b[1;79HABC",
       {{79, 1, 'A', 0x07}, {80, 1, 'C', 0x07}, {1, 2, ' ', 0x07}},
       80,
       1,
       0x07},
      {"=7h turns wrap back on", "\x1b[=7l\x1b[=7h\x1b[1;80HA", {{80, 1, 'A', 0x07}}, 1, 2, 0x07},
      {"? and = are ignored: ?7l turns wrap off", "\x1b[?7l\x1b[1;80HAB", {{80, 1, 'B', 0x07}}, 80, 1, 0x07},
      {"=3h clears to grey and homes", "\x1b[44m\x1b[2J\x1b[5;5H\x1b[=3h", {{5, 5, ' ', 0x07}}, 1, 1, 0x17},
      {"other modes are ignored", "\x1b[5;5H\x1b[=13h\x1b[4l\x1b[h", {}, 5, 5, 0x07},
      {"last cell scrolls in the attribute",
       "\x1b[1;1HT\x1b[2;1HU\x1b[42m\x1b[25;80HZ",
       {{1, 1, 'U', 0x07}, {80, 24, 'Z', 0x27}, {80, 25, ' ', 0x27}},
       1,
       25,
       0x27},
      {"LF on the last row scrolls, keeps the column", "\x1b[2;1HU\x1b[25;7H\n", {{1, 1, 'U', 0x07}}, 7, 25, 0x07},
      {"ESC and another byte shows the byte", "\x1bxA", {{1, 1, 'x', 0x07}, {2, 1, 'A', 0x07}}, 3, 1, 0x07},
      {"ESC ESC [ restarts", "\x1b\x1b[1mA", {{1, 1, 'A', 0x0f}}, 2, 1, 0x0f},
      {"unknown final dropped, next bytes kept",
       "\x1b[2;5rA\x1b[5LB",
       {{1, 1, 'A', 0x07}, {2, 1, 'B', 0x07}},
       3,
       1,
       0x07},
      {"ESC inside a sequence starts the next", "\x1b[1;3\x1b[31mA", {{1, 1, 'A', 0x04}}, 2, 1, 0x04},
      {"control byte ends a sequence and acts", "AB\x1b[1\rX", {{1, 1, 'X', 0x07}}, 2, 1, 0x07},
      {"many parameters overwrite the last slot",
       [] {
         std::string s = "\x1b[";
         // Parameters beyond the driver's room all land in its last slot, so the final 31 replaces
         // the 1 there while the earlier 1s remain. Bold and red then make 8 + 4 = 0x0c; dropping
         // the surplus instead would lose the red.
         for (int i = 0; i < 100; ++i) s += "1;";
         return s + "31mA";
       }(),
       {{1, 1, 'A', 0x0c}},
       2,
       1,
       0x0c},
  };
  return cases;
}

TEST(AnsiDriver, InterpretsLikeAnsiSys) {
  for (const Case& c : driverCases()) {
    SCOPED_TRACE(c.what);
    // Screen and driver are made anew for each row, because colour, wrap mode, saved position and
    // a half-read sequence would otherwise leak into the next.
    VideoState video;
    AnsiDriver driver(video);
    feed(driver, c.input);
    for (const Cell& cell : c.cells) {
      SCOPED_TRACE("cell " + std::to_string(cell.column) + "," + std::to_string(cell.row));
      EXPECT_EQ(video.character(cell.column, cell.row), static_cast<std::uint8_t>(cell.character));
      EXPECT_EQ(video.attribute(cell.column, cell.row), cell.attribute);
    }
    // The screen's cursor counts from 0 and the table from 1.
    EXPECT_EQ(video.cursorColumn + 1, c.cursorColumn);
    EXPECT_EQ(video.cursorRow + 1, c.cursorRow);
    EXPECT_EQ(driver.attribute(), c.attribute);
  }
}

TEST(AnsiDriver, UsesTheSharedBiosCursor) {
  VideoState video;
  AnsiDriver driver(video);
  // This call counts from 0, so the glyph belongs in column 22 of row 9. A driver with a cursor of
  // its own would draw it in the top left corner.
  video.setCursorPosition(21, 8);  // moved by the screen library in between
  feed(driver, "7");
  EXPECT_EQ(video.character(22, 9), '7');
  EXPECT_EQ(video.cursorColumn, 22);
}

TEST(AnsiDriver, DriverStateOutlivesOnePicture) {
  VideoState video;
  AnsiDriver driver(video);
  // Leaves four things behind: bright yellow, which is 6 + 8 = 0x0e, wrapping off, the cursor at
  // column 4 of row 3, and that position saved.
  feed(driver, "\x1b[1;33m\x1b[=7l\x1b[3;4H\x1b[s");
  // Clearing the screen between the two pictures must not reset the driver.
  video.clearText(0x07);
  feed(driver, "\x1b[uA\x1b[1;80HBC");
  EXPECT_EQ(video.character(4, 3), 'A');
  EXPECT_EQ(video.attribute(4, 3), 0x0e);
  // With wrapping still off, B is drawn in column 80 and C over it.
  EXPECT_EQ(video.character(80, 1), 'C');
  EXPECT_FALSE(driver.lineWrap());
}

// A picture must never remap keys or type a reply: both are parsed completely, quoted strings
// included, and leave no trace on the screen or in the driver.
TEST(AnsiDriver, KeyReassignmentAndStatusReportAreIgnored) {
  const std::vector<std::string> unsafe{"\x1b[0;68;\"dir\";13p",
                                        "\x1b[65;\"FORMAT C: /Y\";13p",
                                        "\x1b['N';'Y'p",
                                        "\x1b[\"a;\rb\n\"p",
                                        "\x1b[6n",
                                        "\x1b[n",
                                        "\x1b[1q",
                                        "\x1b[12;40R"};
  for (const std::string& sequence : unsafe) {
    SCOPED_TRACE(sequence);
    VideoState video;
    AnsiDriver driver(video);
    // The Z shows that the parser is back to plain text right after the sequence: it must be
    // drawn, and in the first cell.
    feed(driver, sequence + "Z");
    std::uint8_t expected[textBytes];
    VideoState blank;
    std::copy(blank.text.begin(), blank.text.end(), expected);
    // Text memory holds a character byte and then its attribute, so byte 0 is the top left
    // character. The whole memory is compared, so one leaked byte anywhere fails.
    expected[0] = 'Z';
    EXPECT_TRUE(std::equal(video.text.begin(), video.text.end(), expected));
    EXPECT_EQ(video.cursorColumn, 1);
    EXPECT_EQ(video.cursorRow, 0);
    EXPECT_EQ(driver.attribute(), 0x07);
  }
}

// Decided: an ESC inside a quoted string abandons the sequence, so a stray quote in one picture
// cannot swallow the pictures after it.
TEST(AnsiDriver, UnmatchedQuoteEndsAtTheNextEscape) {
  VideoState video;
  AnsiDriver driver(video);
  feed(driver, "\x1b[\"never closed ...\x1b[2;2HQ");
  // Q is in this cell only if the escape both ended the open string and started a sequence of its
  // own that moved the cursor.
  EXPECT_EQ(video.character(2, 2), 'Q');
}

TEST(AnsiDriver, RandomStreamsLeaveAValidScreen) {
  // The fixed seed gives the same streams on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  // Biased towards the bytes that drive the parser.
  const std::string interesting = "\x1b[;=?\"'0123456789HfABCDsuJKmhlnpRq\r\n\b\t\a\x1a";
  for (int run = 0; run < 200; ++run) {
    VideoState video;
    AnsiDriver driver(video);
    for (int i = 0; i < 2000; ++i) {
      const auto r = static_cast<std::uint32_t>(random());
      // One draw serves both choices: its lowest bit picks the source, and higher bits pick either
      // a parser byte or, from bits 8 to 15, any byte at all.
      const std::uint8_t byte = (r & 1) ? static_cast<std::uint8_t>(interesting[(r >> 1) % interesting.size()])
                                        : static_cast<std::uint8_t>(r >> 8);
      ASSERT_EQ(driver.write(byte), 0);
      // The cursor is checked after each byte, since a later move could bring it back into range
      // and hide the error.
      ASSERT_LT(video.cursorColumn, textColumns);
      ASSERT_LT(video.cursorRow, textRows);
    }
    // The driver still answers: a reset, a clear and one glyph land where they should.
    feed(driver, "\"\x1b[0m\x1b[=7h\x1b[2J\x1b[12;40HK");
    EXPECT_EQ(video.character(40, 12), 'K');
    EXPECT_EQ(video.attribute(40, 12), 0x07);
  }
}

}  // namespace
}  // namespace bravik::platform
