#pragma once
// Small hand-made fonts whose pixels the tests can predict, the console fonts of the system
// when they are installed, and SDL's offscreen video driver for the window tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "window/psf_font.h"

namespace bravik::window::testing {

// Every glyph blank but three: 'A' has its leftmost and rightmost pixels set on every line,
// C4h (a horizontal line) only its rightmost, on line 7, and 'B' is a solid block.
inline CellFont testFont(int height) {
  CellFont font;
  font.height = height;
  font.rows.assign(256 * static_cast<std::size_t>(height), 0);
  font.present.fill(true);
  for (int y = 0; y < height; ++y) {
    font.rows[static_cast<std::size_t>('A' * height + y)] = 0x81;
    font.rows[static_cast<std::size_t>('B' * height + y)] = 0xFF;
  }
  font.rows[static_cast<std::size_t>(0xC4 * height + 7)] = 0x01;
  return font;
}

inline VgaFonts testFonts() { return VgaFonts{testFont(16), testFont(8)}; }

// The system's console fonts, or nothing (the test then skips with the reason).
inline std::optional<VgaFonts> systemFonts(std::string& why) {
  return findVgaFonts(platform::CodePage::cp437(), why);
}

#define BRAVIK_REQUIRE_SYSTEM_FONTS(fonts)                               \
  std::string whyNoFonts;                                                \
  const auto fonts = ::bravik::window::testing::systemFonts(whyNoFonts); \
  if (!fonts) GTEST_SKIP() << "console fonts not installed: " << whyNoFonts

// SDL without a display: the window is drawn in memory.
inline void useOffscreenVideo() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Drawn in software only: the GPU drivers SDL would load otherwise leak memory at exit.
  ::setenv("SDL_RENDER_DRIVER", "software", 1);
  ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

}  // namespace bravik::window::testing
