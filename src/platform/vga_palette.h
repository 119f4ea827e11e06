#pragma once
// The VGA's default colours as 8-bit RGB, and their nearest stand-ins on terminals with 256 or
// 16 colours. Shared by every front end that shows the VideoState.
#include <array>
#include <cstdint>

namespace bravik::platform {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

namespace vga_detail {

// 6-bit DAC level to 8 bits, exactly (x255/63, rounded).
constexpr std::uint8_t scale(int level) { return static_cast<std::uint8_t>((level * 255 + 31) / 63); }
constexpr Rgb dac(int r, int g, int b) { return {scale(r), scale(g), scale(b)}; }

// The 24 hues of one block of the default palette, walking blue, magenta, red, yellow, green,
// cyan, from its five levels (lowest to highest).
constexpr void hueBlock(std::array<Rgb, 256>& p, int first, const std::array<int, 5>& v) {
  const int lo = v[0];
  const int hi = v[4];
  for (int i = 0; i < 24; ++i) {
    const int step = i % 4;
    const int rising = v[static_cast<std::size_t>(step)];
    const int falling = v[static_cast<std::size_t>(4 - step)];
    Rgb c{};
    switch (i / 4) {
      case 0: c = dac(rising, lo, hi); break;    // blue to magenta
      case 1: c = dac(hi, lo, falling); break;   // magenta to red
      case 2: c = dac(hi, rising, lo); break;    // red to yellow
      case 3: c = dac(falling, hi, lo); break;   // yellow to green
      case 4: c = dac(lo, hi, rising); break;    // green to cyan
      default: c = dac(lo, falling, hi); break;  // cyan to blue
    }
    p[static_cast<std::size_t>(first + i)] = c;
  }
}

constexpr std::array<Rgb, 256> makeDefaultPalette() {
  std::array<Rgb, 256> p{};
  // 0-15: the EGA-compatible text colours (DAC levels 00h/15h/2Ah/3Fh; colour 6 is brown).
  constexpr std::array<std::array<int, 3>, 16> text{{{0, 0, 0},
                                                     {0, 0, 42},
                                                     {0, 42, 0},
                                                     {0, 42, 42},
                                                     {42, 0, 0},
                                                     {42, 0, 42},
                                                     {42, 21, 0},
                                                     {42, 42, 42},
                                                     {21, 21, 21},
                                                     {21, 21, 63},
                                                     {21, 63, 21},
                                                     {21, 63, 63},
                                                     {63, 21, 21},
                                                     {63, 21, 63},
                                                     {63, 63, 21},
                                                     {63, 63, 63}}};
  for (std::size_t i = 0; i < 16; ++i) p[i] = dac(text[i][0], text[i][1], text[i][2]);
  // 16-31: the grey ramp of the default mode 13h palette.
  constexpr std::array<int, 16> grey{0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (std::size_t i = 0; i < 16; ++i) p[16 + i] = dac(grey[i], grey[i], grey[i]);
  // 32-247: three intensities x three saturations of 24 hues; 248-255 stay black.
  constexpr std::array<std::array<int, 5>, 9> levels{{{0, 16, 31, 47, 63},
                                                      {31, 39, 47, 55, 63},
                                                      {45, 49, 54, 58, 63},
                                                      {0, 7, 14, 21, 28},
                                                      {14, 17, 21, 24, 28},
                                                      {20, 22, 24, 26, 28},
                                                      {0, 4, 8, 12, 16},
                                                      {8, 10, 12, 14, 16},
                                                      {11, 12, 13, 15, 16}}};
  for (std::size_t b = 0; b < levels.size(); ++b) hueBlock(p, 32 + static_cast<int>(b) * 24, levels[b]);
  return p;
}

}  // namespace vga_detail

// The default VGA palette (text colours, then the mode 13h ramp and hue blocks), from the
// standard BIOS DAC values.
inline constexpr std::array<Rgb, 256> vgaPalette = vga_detail::makeDefaultPalette();

// The xterm-256 colour closest to `c` (Euclidean RGB) among the 6x6x6 cube and the grey ramp,
// leaving out 0-15, whose look the user's theme decides.
int nearestXterm256(Rgb c);

// VGA text colour order to the terminal's ANSI order (blue and red, cyan and brown swap).
inline constexpr std::array<int, 16> vgaToAnsi{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// SGR colour number 0..15 in the terminal's ANSI order (black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones) closest to `c` among the VGA text colours.
int nearestAnsi16(Rgb c);

}  // namespace bravik::platform
