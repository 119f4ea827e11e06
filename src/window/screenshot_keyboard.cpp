/*
 * Writes a new picture only when the screen differs from the last one written, and ends the
 * program when writing fails.
 */
#include "window/screenshot_keyboard.h"

#include "platform/exit.h"
#include "window/png_file.h"

namespace bravik::window {

bool sameScreen(const platform::VideoState& a, const platform::VideoState& b) {
  if (a.mode != b.mode) return false;
  if (a.mode == platform::modeGraphics) return a.graphics == b.graphics;
  return a.text == b.text && a.cursorColumn == b.cursorColumn && a.cursorRow == b.cursorRow &&
         a.cursorShape == b.cursorShape;
}

void ScreenshotKeyboard::capture() {
  if (last_ && sameScreen(*last_, video_)) return;
  try {
    writeScreenshot(file_, video_, fonts_);
  } catch (const std::exception& error) {
    throw platform::ProgramExit{1, std::string("bravik: ") + error.what()};
  }
  // A copy, because video_ refers to the live screen, which goes on changing.
  last_ = video_;
  ++written_;
}

}  // namespace bravik::window
