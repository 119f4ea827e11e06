#pragma once
// The page's keyboard and display: presents the VideoState on the page's canvas whenever the
// game waits, offers on-screen buttons for what the game asks, turns the page's key presses,
// typed text and those buttons into the keyboard queue, and keeps the sound card's ticks a
// little ahead of the audio thread. Every wait hands the browser its turn until an input, an
// audio report, a due blink or cursor toggle, or the end of the wait: no CPU while idle, and
// nothing drawn when nothing changed.
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/front_end_keyboard.h"
#include "platform/code_page.h"
#include "platform/question.h"
#include "platform/video.h"
#include "web/browser_card.h"
#include "web/touch_prompt.h"
#include "window/frame_renderer.h"

namespace bravik::web {

// The exit status after Ctrl+C, as in the terminal and the window.
inline constexpr int interruptedStatus = 130;

class BrowserSession final : public host::FrontEndKeyboard, public platform::Questions {
 public:
  // The fonts draw the code page's glyphs, and typed text comes in it.
  BrowserSession(platform::VideoState& video, window::VgaFonts fonts, platform::CodePage codePage,
                 BrowserCard& card);

  void flush() override;
  // The on-screen buttons answer what the game asks; the page shows them with the wait's frame.
  void ask(const platform::Question& question) override;

 private:
  void sleep(int timeoutMs) override;
  std::optional<std::uint64_t> nextWake(std::uint64_t now) override;
  void takeInput();
  void handle(std::string_view event);
  void keepSoundAhead();

  platform::VideoState& video_;
  window::FrameRenderer renderer_;
  platform::CodePage codePage_;
  BrowserCard& card_;
  std::optional<TouchPrompt> prompt_;
  bool lastBlink_ = true;
  bool lastCursor_ = true;
  bool reportsWanted_ = false;
};

}  // namespace bravik::web
