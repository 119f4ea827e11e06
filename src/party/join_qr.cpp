#include "party/join_qr.h"

#include <qrencode.h>

#include <memory>
#include <string>

namespace bravik::party {
namespace {

struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

std::optional<QrMatrix> qrMatrix(std::string_view text) {
  // The encoder takes a C string: a link with a NUL in it is not one to show.
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string terminated(text);
  const std::unique_ptr<QRcode, QrFree> code(
      QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
  if (!code || code->width <= 0) return std::nullopt;
  QrMatrix matrix;
  matrix.size = code->width;
  const auto modules = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
  matrix.dark.resize(modules);
  // Bit 0 of each of the encoder's bytes is the module's colour; the others say what it is part of.
  for (std::size_t i = 0; i < modules; ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
  return matrix;
}

QrCells qrCells(const QrMatrix& matrix, int quietZone) {
  const int side = matrix.size + 2 * quietZone;
  QrCells cells;
  cells.columns = side;
  cells.rows = (side + 1) / 2;
  cells.glyphs.resize(static_cast<std::size_t>(cells.columns * cells.rows));
  const auto light = [&](int x, int y) {
    const int mx = x - quietZone;
    const int my = y - quietZone;
    if (mx < 0 || my < 0 || mx >= matrix.size || my >= matrix.size) return true;
    return !matrix.at(mx, my);
  };
  for (int row = 0; row < cells.rows; ++row)
    for (int x = 0; x < side; ++x) {
      const bool top = light(x, 2 * row);
      const bool bottom = light(x, 2 * row + 1);
      const std::uint8_t glyph = top && bottom ? glyphFull : top ? glyphUpperHalf : bottom ? glyphLowerHalf : 0x20;
      cells.glyphs[static_cast<std::size_t>(row * side + x)] = glyph;
    }
  return cells;
}

}  // namespace bravik::party
