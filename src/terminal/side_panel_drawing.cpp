#include "terminal/side_panel_drawing.h"

#include "platform/utf8.h"
#include "platform/vga_palette.h"

namespace bravik::terminal {
namespace {

constexpr int screenColumns = 80;
constexpr int screenRows = 25;

// The VGA's colour order (blue first) in ANSI's (red first).
// The SGR offset of a VGA colour: the ANSI order, the bright ones 60 further (90-97, 100-107).
int ansiOf(int vga) {
  const int ansi = platform::vgaToAnsi[static_cast<std::size_t>(vga & 15)];
  return ansi < 8 ? ansi : ansi - 8 + 60;
}

}  // namespace

std::optional<PanelPlace> panelPlace(int terminalColumns, int terminalRows) {
  if (terminalColumns - screenColumns >= 20)
    return PanelPlace{1, screenColumns + 1, terminalColumns - screenColumns, terminalRows};
  if (terminalRows - screenRows >= 3)
    return PanelPlace{screenRows + 1, 1, terminalColumns, terminalRows - screenRows};
  return std::nullopt;
}

std::string panelBytes(const host::PanelView& view, const PanelPlace& place, const platform::CodePage& codePage) {
  std::string out =
      "\x1b"
      "7";
  int attribute = -1;
  for (int row = 0; row < view.rows && row < place.rows; ++row) {
    out += "\x1b[" + std::to_string(place.top + row) + ';' + std::to_string(place.left) + 'H';
    for (int column = 0; column < view.columns && column < place.columns; ++column) {
      const auto i = static_cast<std::size_t>(row * view.columns + column);
      if (view.attributes[i] != attribute) {
        attribute = view.attributes[i];
        out += "\x1b[0;" + std::to_string(30 + ansiOf(attribute & 15)) + ';' +
               std::to_string(40 + ansiOf((attribute >> 4) & 7)) + 'm';
      }
      // The glyphs of the code page, never the raw bytes: a control byte is shown as its picture.
      platform::appendUtf8(out, codePage.glyph(view.glyphs[i]));
    }
  }
  out +=
      "\x1b[0m\x1b"
      "8";
  return out;
}

}  // namespace bravik::terminal
