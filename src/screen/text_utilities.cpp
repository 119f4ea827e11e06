#include "screen/text_utilities.h"

namespace bravik::screen {

void writeCentered(platform::Console& console, std::string_view text, int row) {
  const int column = 40 - static_cast<int>(text.size() / 2);
  console.moveCursor(column, row);
  console.write(text);
}

void writeCentered40(platform::VideoState& video, std::uint8_t row, std::string_view text, std::uint8_t colour) {
  // Kept on purpose: the column is a byte (the BIOS's DL), so a text of more than 40 characters
  // starts off the grid at column 255 and goes on from column 0. The game's texts are shorter.
  auto column = static_cast<std::uint8_t>(20 - static_cast<int>(text.size() / 2));
  for (const char ch : text) {
    putCharBios(video, column, row, static_cast<std::uint8_t>(ch), colour);
    ++column;
  }
}

void putCharBios(platform::VideoState& video, std::uint8_t column, std::uint8_t row, std::uint8_t ch,
                 std::uint8_t colour) {
  video.setCursorPosition(column, row);
  video.writeCharacter(ch, colour);
}

void hideCursor(platform::VideoState& video) { video.setCursorShape(platform::cursorHidden); }

void showCursor(platform::VideoState& video) { video.setCursorShape(platform::cursorUnderline); }

void setVideoMode(platform::VideoState& video, std::uint8_t mode) {
  video.setMode(mode);
  // The BIOS mode set also brings back the underline cursor.
  video.setCursorShape(platform::cursorUnderline);
}

void waitOrKey(platform::Console& console, platform::Questions& questions, std::uint16_t limit,
               std::uint8_t& lastKey) {
  questions.ask({.wait = platform::Wait::looks});
  // The steps are 1 ms delays, each followed by a key test; the first step always runs. One
  // key wait stands in for the rest of the steps, so the wait uses no CPU.
  const std::uint32_t steps = static_cast<std::uint16_t>(limit - 2) + 1u;
  console.delay(1);
  if (steps > 1 && !console.keyPressed()) (void)console.waitForKey(steps - 1);
  lastKey = 0;
}

}  // namespace bravik::screen
