#pragma once
// The PC's display adapter: text video memory (page 0 of mode 3), the 40x25 character grid of
// mode 13h, the BIOS cursor and the video mode. Pure state; front ends only present it.
#include <array>
#include <cstdint>
#include <span>

namespace bravik::platform {

inline constexpr int textColumns = 80;
inline constexpr int textRows = 25;
inline constexpr int textBytes = textColumns * textRows * 2;  // 4000
inline constexpr int graphicsColumns = 40;                    // mode 13h, 8x8 cells
inline constexpr int graphicsRows = 25;

inline constexpr std::uint8_t modeText = 0x03;
inline constexpr std::uint8_t modeGraphics = 0x13;
inline constexpr std::uint16_t cursorHidden = 0x2020;
inline constexpr std::uint16_t cursorUnderline = 0x0607;

// Byte offset of cell (column, row), both counted from 1, in text video memory.
constexpr int cellOffset(int column, int row) { return (row - 1) * 160 + (column - 1) * 2; }

// One character cell of the mode 13h grid: the glyph and the colour it was drawn in.
struct GraphicsCell {
  std::uint8_t character = 0;
  std::uint8_t colour = 0;
  bool operator==(const GraphicsCell&) const = default;
};

struct VideoState {
  std::uint8_t mode = modeText;
  // Character byte then attribute byte per cell, row by row (B800:0000).
  std::array<std::uint8_t, textBytes> text{};
  std::array<GraphicsCell, graphicsColumns * graphicsRows> graphics{};
  // BIOS cursor, counted from 0.
  std::uint8_t cursorColumn = 0;
  std::uint8_t cursorRow = 0;
  std::uint16_t cursorShape = cursorUnderline;
  // Raised by every change; a front end clears it when it has presented the state.
  bool dirty = true;

  VideoState() { clearText(0x07); }

  std::uint8_t character(int column, int row) const { return text[cellOffset(column, row)]; }
  std::uint8_t attribute(int column, int row) const { return text[cellOffset(column, row) + 1]; }
  void putCell(int column, int row, std::uint8_t character, std::uint8_t attribute);
  // Fills the text screen with blanks in the given attribute.
  void clearText(std::uint8_t attribute);
  // Moves rows 2..25 up one row and blanks row 25 in the given attribute.
  void scrollUp(std::uint8_t attribute);
  // Copies a whole 4000-byte screen image into video memory.
  void showImage(std::span<const std::uint8_t, textBytes> image);
  bool cursorVisible() const { return (cursorShape & 0x2000) == 0; }

  // BIOS interrupt 10h services.
  void setMode(std::uint8_t newMode);                             // function 00h; clears the screen
  void setCursorShape(std::uint16_t shape);                       // function 01h
  void setCursorPosition(std::uint8_t column, std::uint8_t row);  // function 02h, page 0
  // Function 0Ah: the character at the cursor, CX = 1. In text mode the attribute stays; in
  // mode 13h the glyph is drawn in the colour.
  void writeCharacter(std::uint8_t character, std::uint8_t colour);
};

// Hardware blink: every blinking cell shows and hides in unison, about twice a second (the
// VGA's 16 frames at 70 Hz per phase).
inline constexpr std::uint64_t blinkPhaseMs = 228;
constexpr bool blinkVisibleAt(std::uint64_t ms) { return (ms / blinkPhaseMs) % 2 == 0; }
constexpr std::uint64_t nextBlinkToggle(std::uint64_t ms) { return (ms / blinkPhaseMs + 1) * blinkPhaseMs; }
// True when some visible cell has the blink bit, so the picture changes with the phase.
bool hasBlinkingCells(const VideoState& video);

}  // namespace bravik::platform
