#pragma once
// Shows the PC's display on a terminal: each frame compares the VideoState with what the
// terminal was last sent and writes only the cells that changed, with as few cursor moves and
// colour changes as it can, inside synchronized-output brackets. Pure: it only builds bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/code_page.h"
#include "platform/video.h"
#include "terminal/charset.h"

namespace bravik::terminal {

enum class ColourDepth { trueColour, xterm256, ansi16 };

class TerminalRenderer {
 public:
  // The glyphs are those of the code page, sent in the terminal's charset.
  explicit TerminalRenderer(ColourDepth depth, platform::CodePage codePage = platform::CodePage::cp437(),
                            TerminalCharset charset = TerminalCharset::utf8());

  // Forgets what the terminal shows (start, resize, return from suspension): the next frame
  // clears the whole terminal (margins beyond 80x25 included), then draws every cell and sets
  // colours and cursor afresh.
  void invalidate();
  // Appends the bytes of one frame that bring the terminal to `video` in the given blink
  // phase; appends nothing when the terminal already shows it.
  void render(const platform::VideoState& video, bool blinkVisible, std::string& out);

  // One terminal cell: a glyph with palette colours; fg -1 when the glyph shows no foreground.
  struct Cell {
    char32_t glyph = 0;
    std::int16_t fg = -1;
    std::uint8_t bg = 0;
    bool operator==(const Cell&) const = default;
  };
  static constexpr int columns = platform::textColumns;
  static constexpr int rows = platform::textRows;

 private:
  using Frame = std::array<Cell, columns * rows>;
  void buildFrame(const platform::VideoState& video, bool blinkVisible, Frame& frame) const;
  void drawCells(const Frame& frame, std::string& out);
  void drawCursor(const platform::VideoState& video, std::string& out);
  void moveTo(int row, int column, std::string& out);
  bool canFillGap(const Frame& frame, int row, int column) const;
  void writeCell(const Cell& cell, int row, int column, std::string& out);
  void setColours(const Cell& cell, std::string& out);

  platform::CodePage codePage_;
  TerminalCharset charset_;
  std::array<std::string, 256> foreground_;  // SGR parameters per palette colour
  std::array<std::string, 256> background_;
  Frame front_{};      // what the terminal shows; glyph unknownGlyph where not known
  int cursorRow_ = 0;  // the terminal cursor, counted from 1; 0 when not known
  int cursorColumn_ = 0;
  int colourFg_ = -1;  // the terminal's current colours; -1 when not known
  int colourBg_ = -1;
  std::optional<bool> cursorShown_;
  std::optional<int> cursorStyle_;
  bool clearFirst_ = true;
};

}  // namespace bravik::terminal
