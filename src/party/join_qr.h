#pragma once
// The QR code of the join link, for the panels that show how to join: the code's modules from
// libqrencode, then drawn in text cells two modules to a cell (the upper and lower half
// blocks of code page 437), light cells around dark modules with the quiet zone a reader needs.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace bravik::party {

// The modules of one QR code, row by row; true is dark.
struct QrMatrix {
  int size = 0;  // modules a side
  std::vector<bool> dark;
  bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// The code of `text` (8-bit bytes, error correction M); nothing when it does not fit in a QR code
// or the encoder fails.
std::optional<QrMatrix> qrMatrix(std::string_view text);

// The light modules around the code: the standard asks for four.
inline constexpr int qrQuietZone = 4;

// Text cells of code page 437, `columns` x `rows`, row by row: each cell is one module wide
// and two tall, in `attribute` (bright white on black: a module lit in the foreground colour
// is a light one). An odd last row of modules has a light one below it.
struct QrCells {
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> glyphs;
  std::uint8_t glyph(int column, int row) const {
    return glyphs[static_cast<std::size_t>(row * columns + column)];
  }
};
inline constexpr std::uint8_t qrAttribute = 0x0F;
inline constexpr std::uint8_t glyphUpperHalf = 0xDF;
inline constexpr std::uint8_t glyphLowerHalf = 0xDC;
inline constexpr std::uint8_t glyphFull = 0xDB;

QrCells qrCells(const QrMatrix& matrix, int quietZone = qrQuietZone);

}  // namespace bravik::party
