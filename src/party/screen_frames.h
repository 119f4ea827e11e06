#pragma once
// The screen as the phones' mirror gets it: a copy of what the PC shows (mode, cells, cursor),
// a full frame for a phone that starts to mirror, and after that only the runs of bytes that
// changed. Binary frames (protocol.json, "binary"): byte 0 the kind, 1 the mode, 2 and 3 the
// cursor's column and row, 4 and 5 its shape (little-endian); then a full frame's 4000 bytes of
// text memory (or 2000 of the graphics grid, character and colour per cell), or a diff's runs:
// offset (2 bytes, little-endian), length (1 byte), the bytes.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace bravik::party {

inline constexpr std::uint8_t frameFull = 1;
inline constexpr std::uint8_t frameDiff = 2;
inline constexpr std::size_t frameHeader = 6;

struct ScreenCopy {
  std::uint8_t mode = platform::modeText;
  std::uint8_t cursorColumn = 0;
  std::uint8_t cursorRow = 0;
  std::uint16_t cursorShape = platform::cursorUnderline;
  // The text memory, or the graphics grid's cells in its first 2000 bytes.
  std::array<std::uint8_t, platform::textBytes> cells{};

  static ScreenCopy of(const platform::VideoState& video);
  std::size_t cellBytes() const;
  bool operator==(const ScreenCopy&) const = default;
};

std::vector<std::uint8_t> fullFrame(const ScreenCopy& screen);
// The changes from `before` to `after`; a full frame when the mode changed.
std::vector<std::uint8_t> diffFrame(const ScreenCopy& before, const ScreenCopy& after);

// What a phone does with a frame: for the tests and the benchmarks. False when the frame is
// malformed.
bool applyFrame(ScreenCopy& screen, const std::vector<std::uint8_t>& frame);

}  // namespace bravik::party
