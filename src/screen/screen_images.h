#pragma once
// The four built-in 80x25 screens: the board for four, three and two players and the status
// screen. Each is a whole page of text video memory, shown with one copy.
#include <array>
#include <cstdint>

#include "platform/video.h"

namespace bravik::screen {

// Character byte then attribute byte per cell, row by row: the page 0 layout.
using ScreenImage = std::array<std::uint8_t, platform::textBytes>;

extern const ScreenImage fourPlayerBoard;
extern const ScreenImage threePlayerBoard;  // the lower-right panel (player 4) crossed out
extern const ScreenImage twoPlayerBoard;    // both lower panels crossed out
extern const ScreenImage extraMenuScreen;

// Copies the image over the whole text screen; the cursor and the text colour stay.
void showScreenImage(platform::VideoState& video, const ScreenImage& image);
// threePlayerBoard for 3, twoPlayerBoard for 2, fourPlayerBoard for every other count.
void showBoard(platform::VideoState& video, int playerCount);
void showExtraMenuScreen(platform::VideoState& video);

}  // namespace bravik::screen
