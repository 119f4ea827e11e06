#pragma once
// A keyboard that writes the screen to a PNG file each time the game waits for a key and the
// screen has changed since the last picture, then passes the wait on: the file always holds
// what the player was last shown before a key.
#include <filesystem>
#include <optional>

#include "platform/video.h"
#include "platform/watched_keyboard.h"
#include "window/psf_font.h"

namespace bravik::window {

class ScreenshotKeyboard final : public platform::WatchedKeyboard {
 public:
  ScreenshotKeyboard(platform::Keyboard& keyboard, const platform::VideoState& video, VgaFonts fonts,
                     std::filesystem::path file)
      : platform::WatchedKeyboard(keyboard,
                                  [this](Call call) {
                                    if (call != Call::test) capture();
                                  }),
        video_(video),
        fonts_(std::move(fonts)),
        file_(std::move(file)) {}

  int picturesWritten() const { return written_; }

 private:
  // Throws ProgramExit (status 1, with the reason) when the file cannot be written.
  void capture();

  const platform::VideoState& video_;
  VgaFonts fonts_;
  std::filesystem::path file_;
  std::optional<platform::VideoState> last_;
  int written_ = 0;
};

// True when two screens look the same (mode, cells, cursor); the dirty flag is not compared.
bool sameScreen(const platform::VideoState& a, const platform::VideoState& b);

}  // namespace bravik::window
