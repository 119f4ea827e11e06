#include "platform/ansi_driver.h"

namespace bravik::platform {

// Until the interpreter lands every byte is drawn as its glyph at the cursor.
int AnsiDriver::write(std::uint8_t byte) {
  video_.putCell(video_.cursorColumn + 1, video_.cursorRow + 1, byte, 0x07);
  if (++video_.cursorColumn >= textColumns) {
    video_.cursorColumn = 0;
    if (video_.cursorRow + 1 < textRows) ++video_.cursorRow;
  }
  return 0;
}

}  // namespace bravik::platform
