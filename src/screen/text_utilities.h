#pragma once
// Small screen operations used all through the game: centred text on the 80-column screen and
// on the 40-column credits grid, the BIOS character write, the cursor shape, the video mode,
// and a wait that a key cuts short.
#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/question.h"
#include "platform/video.h"

namespace bravik::screen {

// Writes the text from column 40 - length div 2 of the row, at the console's cursor and in
// its current colour; the cursor ends behind the text.
void writeCentered(platform::Console& console, std::string_view text, int row);
// Writes the text from BIOS column 20 - length div 2 (kept in 8 bits) of the BIOS row, one
// putCharBios per character. An empty text writes nothing.
void writeCentered40(platform::VideoState& video, std::uint8_t row, std::string_view text, std::uint8_t colour);
// BIOS 02h (cursor to column and row, from 0) then 0Ah (the character, CX = 1): in mode 13h
// drawn in the colour, in a text mode under the cell's own attribute.
void putCharBios(platform::VideoState& video, std::uint8_t column, std::uint8_t row, std::uint8_t ch,
                 std::uint8_t colour);
void hideCursor(platform::VideoState& video);                       // shape 2020h
void showCursor(platform::VideoState& video);                       // shape 0607h, the underline
void setVideoMode(platform::VideoState& video, std::uint8_t mode);  // clears the screen

// Waits in 1 ms steps until a key is waiting or the step counter, starting at 1, reaches the
// limit (limit - 1 ms without a key; the counter is 16 bits, so a limit below 2 wraps round).
// A key that ends the wait stays unread. Sets `lastKey` (the game record's) to 0 either way.
// Asks for any key, looked at, of no one in particular.
void waitOrKey(platform::Console& console, platform::Questions& questions, std::uint16_t limit,
               std::uint8_t& lastKey);

}  // namespace bravik::screen
