#include "platform/window/screenshot_keyboard.h"

#include "platform/exit.h"
#include "platform/window/png_file.h"

namespace bravik::platform {

bool sameScreen(const VideoState& a, const VideoState& b) {
  if (a.mode != b.mode) return false;
  if (a.mode == modeGraphics) return a.graphics == b.graphics;
  return a.text == b.text && a.cursorColumn == b.cursorColumn && a.cursorRow == b.cursorRow &&
         a.cursorShape == b.cursorShape;
}

void ScreenshotKeyboard::capture() {
  if (last_ && sameScreen(*last_, video_)) return;
  try {
    writeScreenshot(file_, video_, fonts_);
  } catch (const std::exception& error) {
    throw ProgramExit{1, std::string("bravik: ") + error.what()};
  }
  last_ = video_;
  ++written_;
}

}  // namespace bravik::platform
