/*
 * Packs a pair of fonts into bytes and unpacks them again, then checks that damaged copies of a
 * good packing give no fonts.
 */
#include "window/cell_font.h"

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace bravik::window {
namespace {

TEST(PackedFonts, ReadBackAsWritten) {
  VgaFonts fonts = testing::testFonts();
  // One missing glyph in each font makes the presence flags part of the round trip.
  fonts.text.present[0x7F] = false;
  fonts.graphics.present[3] = false;
  const auto packed = packFonts(fonts);
  // A 4-byte tag, then for each font a height byte, 32 bytes for 256 presence bits and 256 glyphs:
  // 4 + 4129 + 2081 = 6214.
  EXPECT_EQ(packed.size(), 4u + (1 + 32 + 256 * 16) + (1 + 32 + 256 * 8));
  EXPECT_EQ(unpackFonts(packed), fonts);
}

TEST(PackedFonts, AnythingElseIsRefused) {
  const auto good = packFonts(testing::testFonts());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases{{"empty", {}}, {"cut short", {good.begin(), good.end() - 1}}};
  auto changed = [&](std::size_t at, std::uint8_t value) {
    auto bytes = good;
    bytes[at] = value;
    return bytes;
  };
  cases.push_back({"wrong tag", changed(0, 'X')});
  cases.push_back({"text height 0", changed(4, 0)});
  cases.push_back({"text height 33", changed(4, 33)});
  // The graphics height follows the whole text font, at offset 4133.
  cases.push_back({"graphics height 0", changed(4 + 1 + 32 + 256 * 16, 0)});
  for (const Case& c : cases) EXPECT_FALSE(unpackFonts(c.bytes)) << c.what;
}

}  // namespace
}  // namespace bravik::window
