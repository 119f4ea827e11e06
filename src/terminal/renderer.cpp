#include "terminal/renderer.h"

#include "platform/vga_palette.h"

namespace bravik::terminal {
namespace {

constexpr char32_t unknownGlyph = 0xFFFFFFFF;
constexpr const char* beginFrame = "\x1b[?2026h";
constexpr const char* endFrame = "\x1b[?2026l";

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// A glyph whose width a terminal may not agree on (ambiguous East Asian width, emoji
// presentation, a fallback font): after it the cursor column is not trusted.
bool widthUncertain(char32_t glyph) { return glyph >= 0x80; }

std::string csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) appendNumber(s, n);
  s += final;
  return s;
}

TerminalRenderer::Cell cellOf(char32_t glyph, int fg, int bg) {
  // A blank, or a glyph drawn in its own background, shows no foreground at all.
  if (glyph == U' ' || glyph == 0x00A0 || fg == bg) return {U' ', -1, static_cast<std::uint8_t>(bg)};
  return {glyph, static_cast<std::int16_t>(fg), static_cast<std::uint8_t>(bg)};
}

}  // namespace

TerminalRenderer::TerminalRenderer(ColourDepth depth, platform::CodePage codePage, TerminalCharset charset)
    : codePage_(codePage), charset_(charset) {
  for (int i = 0; i < 256; ++i) {
    const platform::Rgb c = platform::vgaPalette[static_cast<std::size_t>(i)];
    std::string& fg = foreground_[static_cast<std::size_t>(i)];
    std::string& bg = background_[static_cast<std::size_t>(i)];
    switch (depth) {
      case ColourDepth::trueColour: {
        const std::string rgb = std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
        fg = "38;2;" + rgb;
        bg = "48;2;" + rgb;
        break;
      }
      case ColourDepth::xterm256: {
        const std::string n = std::to_string(platform::nearestXterm256(c));
        fg = "38;5;" + n;
        bg = "48;5;" + n;
        break;
      }
      case ColourDepth::ansi16: {
        const int a = platform::nearestAnsi16(c);
        fg = std::to_string(a < 8 ? 30 + a : 90 + a - 8);
        bg = std::to_string(a < 8 ? 40 + a : 100 + a - 8);
        break;
      }
    }
  }
  invalidate();
}

void TerminalRenderer::invalidate() {
  front_.fill(Cell{unknownGlyph, -1, 0});
  cursorRow_ = 0;
  cursorColumn_ = 0;
  colourFg_ = -1;
  colourBg_ = -1;
  cursorShown_.reset();
  cursorStyle_.reset();
  clearFirst_ = true;
}

void TerminalRenderer::buildFrame(const platform::VideoState& video, bool blinkVisible, Frame& frame) const {
  if (video.mode == platform::modeGraphics) {
    // The 40x25 character grid of mode 13h, each cell two terminal columns, on black.
    for (int r = 0; r < platform::graphicsRows; ++r) {
      for (int c = 0; c < platform::graphicsColumns; ++c) {
        const platform::GraphicsCell g =
            video.graphics[static_cast<std::size_t>(r * platform::graphicsColumns + c)];
        const auto at = static_cast<std::size_t>(r * columns + c * 2);
        frame[at] = cellOf(codePage_.glyph(g.character), g.colour, 0);
        frame[at + 1] = cellOf(U' ', 0, 0);
      }
    }
    return;
  }
  for (int i = 0; i < columns * rows; ++i) {
    const std::uint8_t ch = video.text[static_cast<std::size_t>(i * 2)];
    const std::uint8_t attr = video.text[static_cast<std::size_t>(i * 2 + 1)];
    const int bg = (attr >> 4) & 0x07;
    // Blink off phase: the foreground pixels take the background colour.
    const int fg = ((attr & 0x80) != 0 && !blinkVisible) ? bg : attr & 0x0F;
    frame[static_cast<std::size_t>(i)] = cellOf(codePage_.glyph(ch), fg, bg);
  }
}

void TerminalRenderer::render(const platform::VideoState& video, bool blinkVisible, std::string& out) {
  Frame frame;
  buildFrame(video, blinkVisible, frame);
  const std::size_t start = out.size();
  out += beginFrame;
  if (clearFirst_) {
    out += "\x1b[0m\x1b[2J";  // default colours: whatever lies outside the grid
    clearFirst_ = false;
  }
  const std::size_t empty = out.size();
  if (frame != front_) {
    if (cursorShown_.value_or(true)) {  // no cursor dancing over the cells as they are drawn
      out += "\x1b[?25l";
      cursorShown_ = false;
    }
    drawCells(frame, out);
  }
  drawCursor(video, out);
  if (out.size() == empty) {
    out.resize(start);
    return;
  }
  out += endFrame;
}

void TerminalRenderer::drawCells(const Frame& frame, std::string& out) {
  for (int r = 1; r <= rows; ++r) {
    bool repairNext = false;
    for (int c = 1; c <= columns; ++c) {
      const auto at = static_cast<std::size_t>((r - 1) * columns + (c - 1));
      if (!repairNext && frame[at] == front_[at]) continue;
      if (!(cursorRow_ == r && cursorColumn_ == c) && !canFillGap(frame, r, c)) moveTo(r, c, out);
      // Fill the gap with the unchanged cells: cheaper than a cursor move.
      while (cursorRow_ == r && cursorColumn_ != 0 && cursorColumn_ < c) {
        const int gap = cursorColumn_;
        writeCell(frame[static_cast<std::size_t>((r - 1) * columns + (gap - 1))], r, gap, out);
      }
      writeCell(frame[at], r, c, out);
      front_[at] = frame[at];
      // A glyph drawn wider than one cell has covered the next one: draw that one again.
      repairNext = widthUncertain(frame[at].glyph);
    }
  }
}

bool TerminalRenderer::canFillGap(const Frame& frame, int row, int column) const {
  if (cursorRow_ != row || cursorColumn_ == 0 || cursorColumn_ >= column) return false;
  const int gap = column - cursorColumn_;
  const std::size_t moveCost = csi(gap, 'C').size();
  if (static_cast<std::size_t>(gap) > moveCost) return false;
  for (int c = cursorColumn_; c < column; ++c) {
    const Cell& cell = frame[static_cast<std::size_t>((row - 1) * columns + (c - 1))];
    if (widthUncertain(cell.glyph) || cell.bg != colourBg_ || (cell.fg >= 0 && cell.fg != colourFg_)) return false;
  }
  return true;
}

void TerminalRenderer::moveTo(int row, int column, std::string& out) {
  std::string best = "\x1b[";
  if (row != 1 || column != 1) appendNumber(best, row);
  if (column != 1) {
    best += ';';
    appendNumber(best, column);
  }
  best += 'H';
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (cursorRow_ == row) {
    if (cursorColumn_ == column) return;
    if (cursorColumn_ != 0 && column > cursorColumn_) consider(csi(column - cursorColumn_, 'C'));
    if (cursorColumn_ != 0 && column < cursorColumn_) consider(csi(cursorColumn_ - column, 'D'));
    consider(column == 1 ? std::string("\r") : csi(column, 'G'));
  } else if (cursorRow_ != 0 && row > cursorRow_) {
    // Line feeds below the cursor never scroll: the target row is on the screen.
    if (column == 1 && row - cursorRow_ <= 4)
      consider("\r" + std::string(static_cast<std::size_t>(row - cursorRow_), '\n'));
    if (cursorColumn_ == column) consider(csi(row - cursorRow_, 'B'));
  }
  out += best;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TerminalRenderer::setColours(const Cell& cell, std::string& out) {
  const bool fg = cell.fg >= 0 && cell.fg != colourFg_;
  const bool bg = cell.bg != colourBg_;
  if (!fg && !bg) return;
  out += "\x1b[";
  if (fg) out += foreground_[static_cast<std::size_t>(cell.fg)];
  if (fg && bg) out += ';';
  if (bg) out += background_[cell.bg];
  out += 'm';
  if (fg) colourFg_ = cell.fg;
  colourBg_ = cell.bg;
}

void TerminalRenderer::writeCell(const Cell& cell, int row, int column, std::string& out) {
  setColours(cell, out);
  charset_.append(out, cell.glyph);
  cursorRow_ = row;
  // After the last column the cursor's place depends on the terminal; after an uncertain
  // glyph it depends on the font.
  cursorColumn_ = (column == columns || widthUncertain(cell.glyph)) ? 0 : column + 1;
}

void TerminalRenderer::drawCursor(const platform::VideoState& video, std::string& out) {
  const bool visible = video.mode == platform::modeText && video.cursorVisible() && video.cursorColumn < columns &&
                       video.cursorRow < rows;
  if (!visible) {
    if (cursorShown_.value_or(true)) out += "\x1b[?25l";
    cursorShown_ = false;
    return;
  }
  moveTo(video.cursorRow + 1, video.cursorColumn + 1, out);
  // DECSCUSR: a few scan lines at the bottom of the cell are an underline, more a block; the
  // PC cursor always blinks.
  const int startLine = (video.cursorShape >> 8) & 0x1F;
  const int endLine = video.cursorShape & 0x1F;
  const int style = (startLine <= endLine && endLine - startLine <= 2) ? 3 : 1;
  if (cursorStyle_ != style) {
    out += "\x1b[";
    appendNumber(out, style);
    out += " q";
    cursorStyle_ = style;
  }
  if (!cursorShown_.value_or(false)) out += "\x1b[?25h";
  cursorShown_ = true;
}

}  // namespace bravik::terminal
