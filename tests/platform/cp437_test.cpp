/*
 * Checks the raw 437 table and its inverse, typedCp437, without a CodePage around them: each byte
 * has a printable glyph, and typing that glyph gives the byte back, except for byte 0.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

#include "terminal/key_decoder.h"

namespace bravik::platform {
namespace {

TEST(Cp437, EveryByteShowsAPrintableGlyph) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const char32_t u = cp437ToUnicode[static_cast<std::size_t>(b)];
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "byte " << b << " maps to a control";
    // These two bytes share the blank, so they may repeat.
    if (b != 0x00 && b != 0x20) {
      EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " repeats";
    }
  }
  EXPECT_EQ(cp437ToUnicode[0x01], U'\u263A');
  EXPECT_EQ(cp437ToUnicode[0x7F], U'\u2302');
  EXPECT_EQ(cp437ToUnicode[0xAB], U'\u00BD');
  EXPECT_EQ(cp437ToUnicode[0xDB], U'\u2588');
}

TEST(Cp437, TypedCharactersInvertTheGlyphTable) {
  // Byte 0 is skipped because its blank is typed as a space, which gives 0x20.
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(typedCp437(cp437ToUnicode[static_cast<std::size_t>(b)]), b) << "byte " << b;
  EXPECT_EQ(typedCp437(U' '), 0x20);
  EXPECT_EQ(typedCp437(U'\u00BD'), 171);
  EXPECT_EQ(typedCp437(U'\u00E6'), 0x91);
  EXPECT_EQ(typedCp437(U'\u00E5'), 0x86);
  EXPECT_EQ(typedCp437(U'\u00F8'), 0xED);  // kept on purpose: ø shown as the slashed circle
  // A character with neither an entry nor a look-alike gives -1, which no byte value can equal.
  EXPECT_EQ(typedCp437(U'\u20AC'), -1);
  EXPECT_EQ(typedCp437(U'\u0153'), -1);
}

}  // namespace
}  // namespace bravik::platform
