/*
 * Turns the 80x25 text screen into one UTF-8 line per row. With colours on, a colour sequence is
 * written only where the attribute changes, and each row begins with its own and ends with a
 * reset, so rows stand alone.
 */
#include "screen_text.h"

#include <array>

#include "platform/utf8.h"

namespace bravik::tools::ansidat {
namespace {

// PC colour (blue = bit 0) to the terminal's ANSI colour (red = bit 0).
constexpr std::array<int, 8> pcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

std::string sgr(std::uint8_t attr) {
  const int fg = attr & 0x0f;
  const int bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0;";
  // Colours 8 to 15 use the bright codes from 90: attribute 0x1e gives 93 on 44.
  s += std::to_string(fg < 8 ? 30 + pcToAnsi[fg] : 90 + pcToAnsi[fg - 8]);
  s += ';' + std::to_string(40 + pcToAnsi[bg]);
  if (attr & 0x80) s += ";5";
  return s + 'm';
}

}  // namespace

std::string screenAsText(const platform::VideoState& video, bool colours, platform::CodePage codePage) {
  std::string out;
  for (int row = 1; row <= platform::textRows; ++row) {
    // No attribute equals -1, so the first cell always writes its colours.
    int last = -1;
    for (int column = 1; column <= platform::textColumns; ++column) {
      const std::uint8_t attr = video.attribute(column, row);
      if (colours && attr != last) {
        out += sgr(attr);
        last = attr;
      }
      char32_t glyph = codePage.glyph(video.character(column, row));
      if (glyph == 0x00a0) glyph = U' ';
      platform::appendUtf8(out, glyph);
    }
    if (colours) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

}  // namespace bravik::tools::ansidat
