#pragma once
// The character sets the VGA draws with: 256 glyphs in CP437 order for text mode and for
// mode 13h. Pure data, so the window (which reads them from console fonts at run time) and a
// page (which gets them built in, packed below) draw with the same cells.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bravik::window {

// 256 glyphs in CP437 order, 8 pixels wide; bit 7 of a row byte is the leftmost pixel.
struct CellFont {
  int height = 0;
  std::vector<std::uint8_t> rows;   // 256 * height
  std::array<bool, 256> present{};  // false: no font had the glyph; drawn blank
  int missing() const;
  std::uint8_t row(std::uint8_t character, int y) const {
    return rows[static_cast<std::size_t>(character) * static_cast<std::size_t>(height) +
                static_cast<std::size_t>(y)];
  }
  bool operator==(const CellFont&) const = default;
};

// The two fonts of the VGA: 8x16 for text mode, 8x8 for mode 13h.
struct VgaFonts {
  CellFont text;
  CellFont graphics;
  bool operator==(const VgaFonts&) const = default;
};

// Both fonts as one small file: "BRVF", then for the text font and the graphics font each its
// height (1..32), 32 bytes of present flags (bit i of byte c/8 for glyph c) and its rows.
inline constexpr int tallestPackedGlyph = 32;
std::vector<std::uint8_t> packFonts(const VgaFonts& fonts);
// Nothing when the bytes are not such a file (wrong tag, a height out of range, too short).
std::optional<VgaFonts> unpackFonts(std::span<const std::uint8_t> bytes);

}  // namespace bravik::window
