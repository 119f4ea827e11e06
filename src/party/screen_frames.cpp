/*
 * Turns the video state into a flat copy that can be compared byte by byte, and two such copies
 * into the frames that carry the mirror. ScreenCopy::of() makes the copy; fullFrame() sends all
 * its cells and diffFrame() just the runs that differ, which make sense only to a receiver holding
 * exactly `before`. applyFrame() is the reverse of both.
 */
#include "party/screen_frames.h"

#include <algorithm>

namespace bravik::party {
namespace {

// A run costs three bytes of header: unchanged bytes up to that gap are cheaper sent again.
constexpr std::size_t joinGap = 3;
// The length of a run is one byte.
constexpr std::size_t maxRun = 255;
constexpr std::size_t graphicsBytes = platform::graphicsColumns * platform::graphicsRows * 2;

void putHeader(std::vector<std::uint8_t>& out, std::uint8_t kind, const ScreenCopy& s) {
  out.push_back(kind);
  out.push_back(s.mode);
  out.push_back(s.cursorColumn);
  out.push_back(s.cursorRow);
  out.push_back(static_cast<std::uint8_t>(s.cursorShape & 0xFF));
  out.push_back(static_cast<std::uint8_t>(s.cursorShape >> 8));
}

// Splits a long run: 300 bytes from offset 1000 go as 255 bytes at 1000 and 45 at 1255.
void putRun(std::vector<std::uint8_t>& out, const ScreenCopy& s, std::size_t start, std::size_t end) {
  while (start < end) {
    const std::size_t length = std::min(maxRun, end - start);
    out.push_back(static_cast<std::uint8_t>(start & 0xFF));
    out.push_back(static_cast<std::uint8_t>(start >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), s.cells.begin() + static_cast<long>(start),
               s.cells.begin() + static_cast<long>(start + length));
    start += length;
  }
}

}  // namespace

ScreenCopy ScreenCopy::of(const platform::VideoState& video) {
  ScreenCopy s;
  s.mode = video.mode;
  s.cursorColumn = video.cursorColumn;
  s.cursorRow = video.cursorRow;
  s.cursorShape = video.cursorShape;
  if (video.mode == platform::modeGraphics) {
    // The rest of the cells stays zero, so two copies of the same graphics screen compare equal.
    for (std::size_t i = 0; i < video.graphics.size(); ++i) {
      s.cells[2 * i] = video.graphics[i].character;
      s.cells[2 * i + 1] = video.graphics[i].colour;
    }
  } else {
    s.cells = video.text;
  }
  return s;
}

std::size_t ScreenCopy::cellBytes() const {
  return mode == platform::modeGraphics ? graphicsBytes : platform::textBytes;
}

std::vector<std::uint8_t> fullFrame(const ScreenCopy& screen) {
  std::vector<std::uint8_t> out;
  out.reserve(frameHeader + screen.cellBytes());
  putHeader(out, frameFull, screen);
  out.insert(out.end(), screen.cells.begin(), screen.cells.begin() + static_cast<long>(screen.cellBytes()));
  return out;
}

std::vector<std::uint8_t> diffFrame(const ScreenCopy& before, const ScreenCopy& after) {
  // Offsets mean something else in the other mode, so a diff across modes would not make sense.
  if (before.mode != after.mode) return fullFrame(after);
  std::vector<std::uint8_t> out;
  putHeader(out, frameDiff, after);
  const std::size_t n = after.cellBytes();
  std::size_t i = 0;
  while (i < n) {
    if (before.cells[i] == after.cells[i]) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::size_t end = i + 1;  // one past the last changed byte of the run
    // Each change found moves `end` and with it the reach of the search. With bytes 10 and 13
    // changed, one run covers 10 to 13; with 10 and 14 changed, the search stops at 13 and there
    // are two runs.
    for (std::size_t j = end; j < n && j < end + joinGap; ++j)
      if (before.cells[j] != after.cells[j]) end = j + 1;
    putRun(out, after, start, end);
    i = end;
  }
  return out;
}

bool applyFrame(ScreenCopy& screen, const std::vector<std::uint8_t>& frame) {
  if (frame.size() < frameHeader) return false;
  // The work is done on a copy, so a malformed frame leaves the screen as it was, even when its
  // first runs were good.
  ScreenCopy next = screen;
  next.mode = frame[1];
  next.cursorColumn = frame[2];
  next.cursorRow = frame[3];
  next.cursorShape = static_cast<std::uint16_t>(frame[4] | (frame[5] << 8));
  const std::size_t n = next.cellBytes();
  if (frame[0] == frameFull) {
    if (frame.size() != frameHeader + n) return false;
    next.cells.fill(0);
    std::copy(frame.begin() + frameHeader, frame.end(), next.cells.begin());
  } else if (frame[0] == frameDiff) {
    if (next.mode != screen.mode) return false;
    std::size_t at = frameHeader;
    while (at < frame.size()) {
      if (frame.size() - at < 3) return false;
      const std::size_t offset = frame[at] | (frame[at + 1] << 8);
      const std::size_t length = frame[at + 2];
      at += 3;
      // Checks both ends: the run must fit the cells of this mode and its bytes must be in the
      // frame.
      if (offset + length > n || frame.size() - at < length) return false;
      std::copy_n(frame.begin() + static_cast<long>(at), length, next.cells.begin() + static_cast<long>(offset));
      at += length;
    }
  } else {
    return false;
  }
  screen = next;
  return true;
}

}  // namespace bravik::party
