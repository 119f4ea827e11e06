#include "party/join_qr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace bravik::party {
namespace {

// A finder pattern: 7x7, a dark ring, a light ring, a dark 3x3 core.
bool finderAt(const QrMatrix& m, int left, int top) {
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
      if (m.at(left + x, top + y) != (ring != 2)) return false;
    }
  return true;
}

TEST(JoinQr, TheLinkGivesACodeWithItsThreeFinders) {
  for (const std::string link : {"http://192.168.1.20:8642/ACDEF/", "http://[fe80::1]:65535/XY347/", "x"}) {
    SCOPED_TRACE(link);
    const auto m = qrMatrix(link);
    ASSERT_TRUE(m);
    EXPECT_EQ((m->size - 17) % 4, 0) << "a QR code is 17 + 4 * version modules a side";
    EXPECT_EQ(m->dark.size(), static_cast<std::size_t>(m->size * m->size));
    EXPECT_TRUE(finderAt(*m, 0, 0));
    EXPECT_TRUE(finderAt(*m, m->size - 7, 0));
    EXPECT_TRUE(finderAt(*m, 0, m->size - 7));
  }
  // The panels' link stays small enough to draw beside the screen.
  EXPECT_LE(qrMatrix("http://192.168.100.200:8642/ACDEF/")->size, 29);
}

TEST(JoinQr, NothingToEncodeOrTooMuchGivesNoCode) {
  EXPECT_FALSE(qrMatrix(""));
  EXPECT_FALSE(qrMatrix(std::string("a\0b", 3)));
  EXPECT_FALSE(qrMatrix(std::string(4000, 'a')));
}

TEST(JoinQr, CellsHoldEveryModuleInsideTheQuietZone) {
  const auto m = qrMatrix("http://10.0.0.2:8642/KMNPR/");
  ASSERT_TRUE(m);
  for (const int quiet : {4, 2}) {
    SCOPED_TRACE(quiet);
    const QrCells cells = qrCells(*m, quiet);
    const int side = m->size + 2 * quiet;
    ASSERT_EQ(cells.columns, side);
    ASSERT_EQ(cells.rows, (side + 1) / 2);
    // Read the modules back out of the half blocks: light is what the glyph lights.
    for (int y = 0; y < 2 * cells.rows; ++y)
      for (int x = 0; x < side; ++x) {
        const std::uint8_t g = cells.glyph(x, y / 2);
        const bool lit = g == glyphFull || (y % 2 == 0 ? g == glyphUpperHalf : g == glyphLowerHalf);
        const int mx = x - quiet;
        const int my = y - quiet;
        const bool inside = mx >= 0 && my >= 0 && mx < m->size && my < m->size;
        ASSERT_EQ(lit, !inside || !m->at(mx, my)) << "module " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace bravik::party
