#pragma once
// Where the frame goes in the window: as large as fits at the 4:3 shape of the PC's monitor,
// centred, with black bars; or, with integer scaling, at a whole multiple of the frame's lines
// so that every line of the picture is equally tall.
namespace bravik::window {

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Viewport&) const = default;
};

constexpr Viewport fitFrame(int windowWidth, int windowHeight, int frameHeight, bool integerScaling) {
  if (windowWidth <= 0 || windowHeight <= 0) return {};
  int height = windowHeight;
  if (windowWidth * 3 < windowHeight * 4) height = windowWidth * 3 / 4;  // width limits
  if (integerScaling && frameHeight > 0 && height >= frameHeight) height -= height % frameHeight;
  const int width = height * 4 / 3;
  return Viewport{(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

}  // namespace bravik::window
