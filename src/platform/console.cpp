#include "platform/console.h"

#include <string>

namespace bravik::platform {

namespace {
constexpr std::uint8_t keyEnter = 13;
constexpr std::uint8_t keyBackspace = 8;
constexpr std::uint8_t keyExtended = 0;
constexpr std::uint8_t firstCharacter = 0x20;
}  // namespace

void Console::clearScreen() {
  video_.clearText(textAttr_);
  video_.setCursorPosition(0, 0);
}

void Console::moveCursor(int column, int row) {
  if (column < 1 || column > textColumns || row < 1 || row > textRows) return;
  video_.setCursorPosition(static_cast<std::uint8_t>(column - 1), static_cast<std::uint8_t>(row - 1));
}

void Console::write(std::string_view text) {
  for (const char c : text) writeByte(static_cast<std::uint8_t>(c));
}

void Console::writeNumber(long value) { write(std::to_string(value)); }

// Direct video output: the byte is stored as a glyph, whatever its value, and the cursor moves
// on at once (no pending wrap), so the last cell of row 25 scrolls the screen as the CRT did.
void Console::writeByte(std::uint8_t byte) {
  int column = video_.cursorColumn;
  int row = video_.cursorRow;
  if (column >= textColumns) column = textColumns - 1;  // a BIOS cursor set off the screen
  if (row >= textRows) row = textRows - 1;
  video_.putCell(column + 1, row + 1, byte, textAttr_);
  if (++column == textColumns) newLine(column, row);
  video_.setCursorPosition(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
}

void Console::newLine(int& column, int& row) {
  column = 0;
  if (++row == textRows) {
    video_.scrollUp(textAttr_);
    row = textRows - 1;
  }
}

// Moves the cursor one cell back, to the end of the previous row at the start of a row.
void Console::stepBack() {
  int column = video_.cursorColumn;
  int row = video_.cursorRow;
  if (column > 0) {
    --column;
  } else if (row > 0) {
    column = textColumns - 1;
    --row;
  }
  video_.setCursorPosition(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
}

// Printable codes (20h and up, national letters included) are taken; an extended key (0 and
// its scan code) and the other control codes are ignored, as they have no place in a name.
std::string Console::readLine(std::size_t maxLength) {
  std::string line;
  for (;;) {
    const std::uint8_t key = keyboard_.readKey();
    if (key == keyEnter) break;
    if (key == keyExtended) {
      (void)keyboard_.readKey();
    } else if (key == keyBackspace) {
      if (!line.empty()) {
        line.pop_back();
        stepBack();
        writeByte(' ');
        stepBack();
      }
    } else if (key >= firstCharacter && line.size() < maxLength) {
      line.push_back(static_cast<char>(key));
      writeByte(key);
    }
  }
  int column = video_.cursorColumn;
  int row = video_.cursorRow;
  newLine(column, row);
  video_.setCursorPosition(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
  return line;
}

KeyCodes Console::lineKeys() { return KeyCodes{keyBackspace, keyEnter}.addRange(firstCharacter, 0xFF); }

}  // namespace bravik::platform
