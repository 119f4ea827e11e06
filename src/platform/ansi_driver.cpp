#include "platform/ansi_driver.h"

#include <algorithm>

namespace bravik::platform {
namespace {

constexpr std::uint8_t esc = 0x1b;
constexpr int lastColumn = textColumns - 1;  // 0-based
constexpr int lastRow = textRows - 1;

// ANSI numbers colours red = bit 0, blue = bit 2; the PC attribute the other way round
// (ANSI.SYS's GRMODE table).
constexpr std::array<std::uint8_t, 8> ansiToPcColour{0, 4, 2, 6, 1, 5, 3, 7};

struct Rendition {
  std::uint8_t mask;
  std::uint8_t value;
};

// SGR p applied as attr = (attr AND mask) OR value; values from ANSI.SYS's GRMODE table.
// 4 gives blue text on a colour screen and 7 and 8 are not undone by anything but 0: kept on
// purpose, pictures made for DOS rely on it.
constexpr bool rendition(std::uint8_t p, Rendition& out) {
  switch (p) {
    case 0: out = {0x00, 0x07}; return true;
    case 1: out = {0xff, 0x08}; return true;
    case 4: out = {0xf8, 0x01}; return true;
    case 5: out = {0xff, 0x80}; return true;
    case 7: out = {0xf8, 0x70}; return true;
    case 8: out = {0x88, 0x00}; return true;
    default: break;
  }
  if (p >= 30 && p <= 37) {
    out = {0xf8, ansiToPcColour[p - 30]};
    return true;
  }
  if (p >= 40 && p <= 47) {
    out = {0x8f, static_cast<std::uint8_t>(ansiToPcColour[p - 40] << 4)};
    return true;
  }
  return false;
}

}  // namespace

int AnsiDriver::write(std::uint8_t byte) {
  kernelOutput(byte);
  return 0;
}

// The DOS kernel's cooked console output in front of the driver.
void AnsiDriver::kernelOutput(std::uint8_t byte) {
  switch (byte) {
    case 0x1a:
      // A one-byte handle write stops at ^Z and outputs nothing (kept on purpose: that is what
      // the game's byte-by-byte archive path showed under DOS).
      return;
    case 0x09: {
      // DOS expands TAB from its own column counter, which also counts the printable bytes of
      // escape sequences (kept on purpose).
      const int spaces = 8 - dosColumn_ % 8;
      for (int i = 0; i < spaces; ++i) kernelOutput(' ');
      return;
    }
    case 0x0d: dosColumn_ = 0; break;
    case 0x08: --dosColumn_; break;
    default:
      if (byte >= 0x20 && byte != 0x7f) ++dosColumn_;
      break;
  }
  interpret(byte);
}

void AnsiDriver::interpret(std::uint8_t byte) {
  switch (state_) {
    case State::normal:
      if (byte == esc) {
        state_ = State::escape;
      } else {
        characterWriter(byte);
      }
      return;
    case State::escape:
      if (byte == '[') {
        startSequence();
      } else if (byte != esc) {
        // The ESC is dropped and the byte shown; ESC ESC [ starts a sequence.
        state_ = State::normal;
        characterWriter(byte);
      }
      return;
    case State::parameters: parameterByte(byte); return;
    case State::quoted:
      // A quoted string only appears in key reassignments, which are discarded, so its bytes
      // are not kept. An ESC abandons it so that a stray quote cannot swallow every later
      // picture.
      if (byte == esc) {
        state_ = State::escape;
      } else if (byte == quote_) {
        state_ = State::parameters;
      }
      return;
  }
}

void AnsiDriver::startSequence() {
  state_ = State::parameters;
  slot_ = 0;
  parameters_[0] = 0;
  parameters_[1] = 0;  // a missing second parameter reads as 0
}

void AnsiDriver::storeParameter(std::uint8_t value) { parameters_[slot_] = value; }

void AnsiDriver::parameterByte(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    // Computed in 8 bits as ANSI.SYS did: ESC[300C moves 44 columns (kept on purpose).
    storeParameter(static_cast<std::uint8_t>(parameters_[slot_] * 10 + (byte - '0')));
  } else if (byte == ';') {
    if (slot_ + 1 < maxParameters) ++slot_;
    storeParameter(0);
  } else if (byte == '=' || byte == '?') {
    // Ignored wherever they appear: ESC[=7h, ESC[?7h and ESC[7h are the same.
  } else if (byte == '"' || byte == '\'') {
    quote_ = byte;
    state_ = State::quoted;
  } else if (byte == esc) {
    // An ESC abandons the sequence and starts the next one, so no later byte is lost.
    state_ = State::escape;
  } else if (byte < 0x20) {
    // A control byte ends the sequence and acts as it would outside one (ESC[ CR is a CR).
    state_ = State::normal;
    characterWriter(byte);
  } else {
    state_ = State::normal;
    finalByte(byte);
  }
}

std::uint8_t AnsiDriver::parameter(std::size_t index) const { return index <= slot_ ? parameters_[index] : 0; }

std::uint8_t AnsiDriver::countParameter() const {
  const std::uint8_t n = parameter(0);
  return n == 0 ? 1 : n;
}

void AnsiDriver::finalByte(std::uint8_t byte) {
  const int n = countParameter();
  switch (byte) {
    case 'H':
    case 'f': cursorPosition(); break;
    case 'A': cursorMove(0, -n); break;
    case 'B': cursorMove(0, n); break;
    case 'C': cursorMove(n, 0); break;
    case 'D': cursorMove(-n, 0); break;
    case 's':
      savedColumn_ = static_cast<std::uint8_t>(column());
      savedRow_ = static_cast<std::uint8_t>(row());
      break;
    case 'u': moveTo(savedColumn_, savedRow_); break;
    case 'J': eraseDisplay(); break;
    case 'K': eraseLine(); break;
    case 'm': selectRendition(); break;
    case 'h': setMode(true); break;
    case 'l': setMode(false); break;
    // The device status report would type its answer into the keyboard queue and the key
    // reassignment would remap keys: a picture must never do either, so both are discarded,
    // as are the cursor report and the extended-key switch.
    case 'n':
    case 'p':
    case 'R':
    case 'q': break;
    default:
      // An unknown sequence is dropped as a whole; the bytes after it are interpreted normally.
      break;
  }
}

int AnsiDriver::column() const { return std::min<int>(video_.cursorColumn, lastColumn); }
int AnsiDriver::row() const { return std::min<int>(video_.cursorRow, lastRow); }

void AnsiDriver::moveTo(int column0, int row0) {
  video_.setCursorPosition(static_cast<std::uint8_t>(column0), static_cast<std::uint8_t>(row0));
}

void AnsiDriver::characterWriter(std::uint8_t byte) {
  switch (byte) {
    case 0x0d: moveTo(0, row()); return;
    case 0x0a: lineFeed(); return;
    case 0x08:
      // Non-destructive, and never back onto the previous line.
      if (column() > 0) moveTo(column() - 1, row());
      return;
    case 0x07: return;  // the beep has no sound device here; the cursor stays
    default: drawGlyph(byte); return;
  }
}

void AnsiDriver::drawGlyph(std::uint8_t byte) {
  const int c = column();
  const int r = row();
  video_.putCell(c + 1, r + 1, byte, attr_);
  if (c < lastColumn) {
    moveTo(c + 1, r);
  } else if (wrap_) {
    // Immediate wrap, no pending state: the 2000th cell scrolls the screen (kept on purpose).
    if (r < lastRow) {
      moveTo(0, r + 1);
    } else {
      video_.scrollUp(attr_);
      moveTo(0, lastRow);
    }
  }
  // With wrap off the cursor stays on column 80 and the next glyph overwrites it.
}

void AnsiDriver::lineFeed() {
  // The column is kept: LF is not turned into CR LF.
  if (row() < lastRow) {
    moveTo(column(), row() + 1);
  } else {
    video_.scrollUp(attr_);
    moveTo(column(), lastRow);
  }
}

void AnsiDriver::cursorPosition() {
  const int r = parameter(0) == 0 ? 1 : parameter(0);
  const int c = parameter(1) == 0 ? 1 : parameter(1);
  if (r > textRows) return;  // a row off the screen ignores the whole sequence
  moveTo(std::min(c, textColumns) - 1, r - 1);
}

// Clamped at the screen's edges, never wrapping or scrolling. Down stops at row 25 as the
// documented driver did (DOS 4.0 let it reach an invisible 26th row).
void AnsiDriver::cursorMove(int columns, int rows) {
  moveTo(std::clamp(column() + columns, 0, lastColumn), std::clamp(row() + rows, 0, lastRow));
}

// Any parameter clears the whole screen, in the current attribute, and homes the cursor.
void AnsiDriver::eraseDisplay() {
  video_.clearText(attr_);
  moveTo(0, 0);
}

// Any parameter clears from the cursor to the end of its line; the cursor stays.
void AnsiDriver::eraseLine() {
  for (int c = column(); c <= lastColumn; ++c) video_.putCell(c + 1, row() + 1, ' ', attr_);
}

void AnsiDriver::selectRendition() {
  for (std::size_t i = 0; i <= slot_; ++i) {
    Rendition r{};
    if (rendition(parameter(i), r)) attr_ = static_cast<std::uint8_t>((attr_ & r.mask) | r.value);
  }
}

// ESC[=nh / ESC[=nl: 7 switches the line wrap; 2 and 3 were a BIOS mode set to 80x25 text,
// which clears the screen to grey on black and homes the cursor. Every other mode would leave
// the 80x25 text screen and is ignored.
void AnsiDriver::setMode(bool set) {
  const std::uint8_t n = parameter(0);
  if (n == 7) {
    wrap_ = set;
  } else if (n == 2 || n == 3) {
    video_.clearText(0x07);
    moveTo(0, 0);
  }
}

}  // namespace bravik::platform
