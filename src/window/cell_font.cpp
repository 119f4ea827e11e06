/*
 * Packs the text and graphics fonts into one run of bytes and reads them back. packOne and
 * unpackOne must agree on layout and order, so a change to one needs the same change in the other.
 * Reading gives both fonts or nothing.
 */
#include "window/cell_font.h"

#include <algorithm>

#include "platform/byte_reader.h"

namespace bravik::window {
namespace {

constexpr std::array<std::uint8_t, 4> packTag{'B', 'R', 'V', 'F'};

// Appends 33 + 256 * height bytes, so a 16-line font takes 4129. The height must be 1 to 32 for
// unpackOne to accept it.
void packOne(std::vector<std::uint8_t>& out, const CellFont& font) {
  out.push_back(static_cast<std::uint8_t>(font.height));
  for (std::size_t byte = 0; byte < 32; ++byte) {
    std::uint8_t flags = 0;
    for (std::size_t bit = 0; bit < 8; ++bit)
      if (font.present[byte * 8 + bit]) flags = static_cast<std::uint8_t>(flags | (1u << bit));
    out.push_back(flags);
  }
  out.insert(out.end(), font.rows.begin(), font.rows.end());
}

std::optional<CellFont> unpackOne(platform::ByteReader& in) {
  CellFont font;
  font.height = in.u8();
  if (in.failed() || font.height < 1 || font.height > tallestPackedGlyph) return std::nullopt;
  for (std::size_t byte = 0; byte < 32; ++byte) {
    const std::uint8_t flags = in.u8();
    // Glyph 65 is bit 1 of byte 8, since 8 * 8 + 1 = 65.
    for (std::size_t bit = 0; bit < 8; ++bit) font.present[byte * 8 + bit] = ((flags >> bit) & 1) != 0;
  }
  const auto rows = in.bytes(256 * static_cast<std::size_t>(font.height));
  if (in.failed()) return std::nullopt;
  font.rows.assign(rows.begin(), rows.end());
  return font;
}

}  // namespace

int CellFont::missing() const { return static_cast<int>(std::count(present.begin(), present.end(), false)); }

std::vector<std::uint8_t> packFonts(const VgaFonts& fonts) {
  std::vector<std::uint8_t> out(packTag.begin(), packTag.end());
  packOne(out, fonts.text);
  packOne(out, fonts.graphics);
  return out;
}

std::optional<VgaFonts> unpackFonts(std::span<const std::uint8_t> bytes) {
  platform::ByteReader in(bytes);
  const auto tag = in.bytes(packTag.size());
  if (in.failed() || !std::equal(tag.begin(), tag.end(), packTag.begin())) return std::nullopt;
  auto text = unpackOne(in);
  // Skipped when the text font failed, so the single test below covers both fonts.
  auto graphics = text ? unpackOne(in) : std::nullopt;
  if (!graphics) return std::nullopt;
  return VgaFonts{std::move(*text), std::move(*graphics)};
}

}  // namespace bravik::window
