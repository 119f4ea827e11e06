// Where the frame goes in a window of any shape.
#include "window/viewport.h"

#include <gtest/gtest.h>

#include <vector>

namespace bravik::window {
namespace {

TEST(Viewport, TheFrameFillsTheWindowAt4To3CentredOrAtWholeLineMultiples) {
  struct Case {
    int width, height, frameHeight;
    bool integer;
    Viewport expected;
  };
  // With whole multiples, 1080 lines hold a 400-line frame twice: 800 high, 800 * 4 / 3 = 1066
  // wide, left edge (1920 - 1066) / 2 = 427. A 300-line window cannot hold it once, so the plain
  // 4:3 fit applies; an empty window gives an empty viewport.
  const std::vector<Case> table{
      {960, 720, 400, false, {0, 0, 960, 720}},
      {1920, 1080, 400, false, {240, 0, 1440, 1080}},
      {800, 1000, 400, false, {0, 200, 800, 600}},
      {1920, 1080, 400, true, {427, 140, 1066, 800}},
      {1920, 1080, 200, true, {293, 40, 1333, 1000}},
      {640, 300, 400, true, {120, 0, 400, 300}},
      {0, 0, 400, false, {}},
  };
  for (const Case& c : table)
    EXPECT_EQ(fitFrame(c.width, c.height, c.frameHeight, c.integer), c.expected)
        << c.width << "x" << c.height << " frame " << c.frameHeight << (c.integer ? " integer" : "");
}

}  // namespace
}  // namespace bravik::window
