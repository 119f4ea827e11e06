// The window's cost per frame: drawing a whole 720x400 text frame or a 320x200 mode 13h frame
// from the cells, one blink toggle, and an unchanged screen (which must cost next to nothing:
// the cells are compared and no pixel is drawn).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "platform/video.h"
#include "window/frame_renderer.h"
#include "window/psf_font.h"

namespace {

using namespace bravik;
using namespace bravik::platform;

window::VgaFonts fonts() {
  std::string why;
  if (auto found = window::findVgaFonts(platform::CodePage::cp437(), why)) return *found;
  // Without console fonts: blank glyphs, which cost the same to draw.
  window::CellFont text{16, std::vector<std::uint8_t>(256 * 16, 0x5A), {}};
  window::CellFont graphics{8, std::vector<std::uint8_t>(256 * 8, 0x5A), {}};
  return window::VgaFonts{text, graphics};
}

// A busy screen: every cell a different glyph and colour, one in sixteen blinking.
VideoState busyScreen() {
  VideoState video;
  std::mt19937 random(1);
  for (int row = 1; row <= textRows; ++row)
    for (int column = 1; column <= textColumns; ++column) {
      auto attribute = static_cast<std::uint8_t>(random() & 0x7F);
      if (random() % 16 == 0) attribute |= 0x80;
      video.putCell(column, row, static_cast<std::uint8_t>(random()), attribute);
    }
  return video;
}

void textFrame(benchmark::State& state) {
  window::FrameRenderer renderer(fonts());
  const VideoState video = busyScreen();
  for (auto _ : state) {
    renderer.invalidate();
    benchmark::DoNotOptimize(renderer.render(video, true, true));
  }
  state.SetItemsProcessed(state.iterations() * textColumns * textRows);
}
BENCHMARK(textFrame)->Unit(benchmark::kMicrosecond);

void graphicsFrame(benchmark::State& state) {
  window::FrameRenderer renderer(fonts());
  VideoState video;
  video.setMode(modeGraphics);
  for (std::uint8_t row = 0; row < graphicsRows; ++row)
    for (std::uint8_t column = 0; column < graphicsColumns; ++column) {
      video.setCursorPosition(column, row);
      video.writeCharacter(static_cast<std::uint8_t>('A' + column), static_cast<std::uint8_t>(row % 16));
    }
  for (auto _ : state) {
    renderer.invalidate();
    benchmark::DoNotOptimize(renderer.render(video, true, true));
  }
}
BENCHMARK(graphicsFrame)->Unit(benchmark::kMicrosecond);

// The blink phase flips: only the blinking cells are drawn again.
void blinkToggle(benchmark::State& state) {
  window::FrameRenderer renderer(fonts());
  const VideoState video = busyScreen();
  bool visible = true;
  renderer.render(video, visible, true);
  for (auto _ : state) {
    visible = !visible;
    benchmark::DoNotOptimize(renderer.render(video, visible, true));
  }
}
BENCHMARK(blinkToggle)->Unit(benchmark::kMicrosecond);

// Nothing changed: no cell is drawn (the window does not even call the renderer then, as the
// dirty flag is clear and no phase flipped; this is the cost when it does).
void unchangedScreen(benchmark::State& state) {
  window::FrameRenderer renderer(fonts());
  const VideoState video = busyScreen();
  renderer.render(video, true, true);
  int drawn = 0;
  for (auto _ : state) {
    drawn += renderer.render(video, true, true);
    benchmark::DoNotOptimize(drawn);
  }
  if (drawn != 0) state.SkipWithError("an unchanged screen drew cells");
}
BENCHMARK(unchangedScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
