/*
 * Checks a text-mode console through a scripted machine: keys are queued first, the console is
 * called, and the outcome is read back from the screen cells and the cursor. Positions are given
 * column first and start at 1, on a screen of 80 by 25. Writing, wrapping, scrolling and line
 * input share one cursor, so the cases place it before they write or read.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "scripted/machine.h"

namespace bravik::platform {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Must stay above console, whose initialiser uses parts of pc: members are built in the order
  // they are declared.
  scripted::ScriptedMachine pc;
  Console console{pc.video, pc.keyboard, pc.clock};
};

TEST_F(ConsoleTest, WritesAtTheCursorInTheTextColourAndAdvances) {
  console.setTextColour(0x8e);
  console.moveCursor(11, 4);
  console.write("ANNA");
  console.writeNumber(-105);
  // Four letters and the four characters of -105 fill columns 11 to 18, so column 19 keeps 0x07
  // and holds the cursor.
  EXPECT_EQ(pc.text(11, 4, 8), "ANNA-105");
  EXPECT_EQ(pc.attribute(11, 4), 0x8e);
  EXPECT_EQ(pc.attribute(18, 4), 0x8e);
  EXPECT_EQ(pc.attribute(19, 4), 0x07);
  EXPECT_EQ(console.cursorColumn(), 19);
  EXPECT_EQ(console.cursorRow(), 4);
}

TEST_F(ConsoleTest, ClearScreenUsesTheColourAndHomesTheCursor) {
  console.moveCursor(40, 12);
  console.setTextColour(0x1f);
  console.clearScreen();
  EXPECT_EQ(pc.attribute(80, 25), 0x1f);
  EXPECT_EQ(pc.text(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(console.cursorColumn(), 1);
  EXPECT_EQ(console.cursorRow(), 1);
}

TEST_F(ConsoleTest, MoveOffTheScreenIsIgnored) {
  console.moveCursor(7, 9);
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
    console.moveCursor(column, row);
    EXPECT_EQ(console.cursorColumn(), 7);
    EXPECT_EQ(console.cursorRow(), 9);
  }
}

TEST_F(ConsoleTest, WrapsPastColumn80AndScrollsPastTheLastCell) {
  console.moveCursor(79, 3);
  console.write("abc");
  EXPECT_EQ(pc.text(79, 3, 2), "ab");
  EXPECT_EQ(pc.text(1, 4, 1), "c");

  // Marks row 2; finding the T in row 1 later shows that the screen moved by one row.
  pc.video.putCell(1, 2, 'T', 0x07);
  console.setTextColour(0x4f);
  console.moveCursor(80, 25);
  console.write("Z");  // the last cell: the screen moves up at once, as the CRT did
  EXPECT_EQ(pc.text(80, 24, 1), "Z");
  EXPECT_EQ(pc.text(1, 1, 1), "T");
  EXPECT_EQ(pc.attribute(1, 25), 0x4f);
  EXPECT_EQ(console.cursorColumn(), 1);
  EXPECT_EQ(console.cursorRow(), 25);
}

TEST_F(ConsoleTest, ControlBytesAreDrawnAsGlyphs) {
  console.moveCursor(1, 1);
  // The length is passed because a NUL among the bytes would otherwise end the view after five of
  // them.
  console.write(std::string_view("\r\n\b\a\x1b\x00\x7f", 7));
  EXPECT_EQ(pc.text(1, 1, 7), "♪◙◘•← ⌂");
  EXPECT_EQ(console.cursorColumn(), 8);
  EXPECT_EQ(console.cursorRow(), 1);
}

TEST_F(ConsoleTest, ReadLineEchoesEditsAndEndsOnTheNextRow) {
  console.setTextColour(14);
  console.moveCursor(8, 10);
  // Backspace takes the X away and B replaces it; the up key and tab add nothing. Byte 0x86 is
  // returned unchanged, though the screen text reads å.
  pc.keyboard.text("BOX")
      .key(scripted::key::backspace)
      .text("B")
      .up()
      .key(scripted::key::tab)
      .text("\x86")
      .enter();
  EXPECT_EQ(console.readLine(), "BOB\x86");
  EXPECT_EQ(pc.text(8, 10, 6), "BOBå  ");
  EXPECT_EQ(pc.attribute(8, 10), 14);
  EXPECT_EQ(console.cursorColumn(), 1);
  EXPECT_EQ(console.cursorRow(), 11);
}

TEST_F(ConsoleTest, ReadLineBackspaceStopsAtTheStartAndKeysPastTheLimitAreIgnored) {
  console.moveCursor(5, 5);
  pc.keyboard.keys({scripted::key::backspace, scripted::key::backspace}).text("ABCDE").enter();
  EXPECT_EQ(console.readLine(3), "ABC");
  EXPECT_EQ(pc.text(4, 5, 5), " ABC ");
}

TEST_F(ConsoleTest, ReadLineBackspaceReturnsAcrossARowEnd) {
  console.moveCursor(79, 1);
  // The z lands in column 1 of row 2, so the second backspace has to return to column 80 of row 1
  // to remove the y.
  pc.keyboard.text("xyz").key(scripted::key::backspace).key(scripted::key::backspace).enter();
  EXPECT_EQ(console.readLine(), "x");
  EXPECT_EQ(pc.text(79, 1, 3), "x  ");
}

TEST_F(ConsoleTest, EnterOnTheLastRowScrolls) {
  pc.video.putCell(1, 2, 'T', 0x07);
  console.moveCursor(1, 25);
  pc.keyboard.text("hi").enter();
  EXPECT_EQ(console.readLine(), "hi");
  EXPECT_EQ(pc.text(1, 24, 2), "hi");
  EXPECT_EQ(pc.text(1, 1, 1), "T");
  EXPECT_EQ(console.cursorRow(), 25);
}

}  // namespace
}  // namespace bravik::platform
