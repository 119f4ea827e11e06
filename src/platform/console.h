#pragma once
// The screen library of the DOS compiler's run-time (the CRT unit): text at the BIOS cursor in
// the current text colour, straight into video memory, escape bytes drawn as glyphs.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/question.h"
#include "platform/video.h"

namespace bravik::platform {

class Console {
 public:
  Console(VideoState& video, Keyboard& keyboard, Clock& clock)
      : video_(video), keyboard_(keyboard), clock_(clock) {}

  // Blanks the screen in the current colour and puts the cursor at column 1, row 1.
  void clearScreen();
  // Cursor to column and row, counted from 1; a position off the screen is ignored.
  void moveCursor(int column, int row);
  // Text colour 0..255 (bits 0-3 foreground, 4-6 background, 7 blink), as an attribute byte.
  void setTextColour(std::uint8_t colour) { textAttr_ = colour; }
  std::uint8_t textColour() const { return textAttr_; }
  int cursorColumn() const { return video_.cursorColumn + 1; }
  int cursorRow() const { return video_.cursorRow + 1; }

  // Writes CP437 bytes at the cursor, advancing it: past column 80 to the next row, past the
  // last cell of row 25 the screen scrolls up. Every byte is drawn as its glyph.
  void write(std::string_view text);
  // Writes a whole number in decimal, with no leading blanks or zeros.
  void writeNumber(long value);

  std::uint8_t readKey() { return keyboard_.readKey(); }
  bool keyPressed() { return keyboard_.keyPressed(); }
  bool waitForKey(std::uint32_t milliseconds) { return keyboard_.waitForKey(milliseconds); }
  void delay(std::uint32_t milliseconds) { clock_.delay(milliseconds); }

  // Reads one line with echo at the cursor in the current colour: Backspace erases the last
  // character, Enter ends the line (the cursor then goes to the start of the next row). At most
  // `maxLength` characters are taken; further keys are ignored, and so are control codes and
  // extended keys (0 and its scan code).
  std::string readLine(std::size_t maxLength = 127);
  // The codes readLine acts on, for the question of a line: the characters 20h..FFh,
  // Backspace and Enter. An extended key it drops whole (Extended::dropped).
  static KeyCodes lineKeys();

 private:
  void writeByte(std::uint8_t byte);
  // Column 1 of the next row, scrolling the screen up past row 25 (0-based in and out).
  void newLine(int& column, int& row);
  void stepBack();

  VideoState& video_;
  Keyboard& keyboard_;
  Clock& clock_;
  std::uint8_t textAttr_ = 0x07;
};

}  // namespace bravik::platform
