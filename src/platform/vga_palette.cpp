/*
 * Both searches are plain linear scans over computed or constant colours, keeping the candidate
 * with the smallest squared distance and no state between calls.
 */
#include "platform/vga_palette.h"

#include <limits>

namespace bravik::platform {
namespace {

// The bytes promote to int, so differences may be negative; the root is left out because only the
// order matters.
int distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// xterm's 256-colour layout: 16-231 a 6x6x6 cube on these levels, 232-255 greys 8, 18 .. 238.
constexpr std::array<std::uint8_t, 6> cubeLevels{0, 95, 135, 175, 215, 255};

Rgb xterm256(int index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + (index - 232) * 10);
    return {v, v, v};
  }
  // Red is the most significant base-6 digit: index 110 gives 94, digits 2, 3, 4, so levels 135,
  // 175, 215.
  const int i = index - 16;
  return {cubeLevels[static_cast<std::size_t>(i / 36)], cubeLevels[static_cast<std::size_t>(i / 6 % 6)],
          cubeLevels[static_cast<std::size_t>(i % 6)]};
}

}  // namespace

int nearestXterm256(Rgb c) {
  int best = 16;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 16; i < 256; ++i) {
    const int d = distance(c, xterm256(i));
    // On a tie the lower index stays.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int nearestAnsi16(Rgb c) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const int d = distance(c, vgaPalette[static_cast<std::size_t>(i)]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  // The scan ran in VGA order: blue is found at 1 and returned as 4.
  return vgaToAnsi[static_cast<std::size_t>(best)];
}

}  // namespace bravik::platform
