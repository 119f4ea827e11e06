#pragma once
// The real keyboard and display: presents the VideoState on the terminal whenever the game
// waits, and turns the terminal's input into the keyboard queue. Every wait sleeps in poll()
// until input, a resize, a due blink toggle or the end of the wait: no CPU while idle.
#include <cstdint>
#include <optional>
#include <string>

#include "host/front_end_keyboard.h"
#include "platform/video.h"
#include "terminal/controlling_terminal.h"
#include "terminal/key_decoder.h"
#include "terminal/renderer.h"

namespace bravik::terminal {

class TerminalSession final : public host::FrontEndKeyboard {
 public:
  // Draws and reads in the code page.
  TerminalSession(Terminal& terminal, platform::VideoState& video, ColourDepth depth, platform::CodePage codePage,
                  TerminalCharset charset = TerminalCharset::utf8());

  // Sends the changes since the last frame. While the window is smaller than 80x25 it shows a
  // notice instead and waits until the window is large enough.
  void flush() override;

  static constexpr int minimumColumns = 80;
  static constexpr int minimumRows = 25;

 private:
  // Sleeps in poll() for at most `timeoutMs` (-1: no limit), then takes in what arrived.
  void sleep(int timeoutMs) override;
  // The lone-Esc timeout and the next blink toggle.
  std::optional<std::uint64_t> nextWake(std::uint64_t now) override;
  void readInput();
  void settleInput();
  void take(DecodedInput& input);
  void waitWhileTooSmall();
  void send(const std::string& bytes);

  Terminal& terminal_;
  platform::VideoState& video_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::string frame_;
  bool redraw_ = true;
  bool lastBlink_ = true;
  bool dropKeys_ = false;  // while the size notice is up, typed keys go nowhere
};

}  // namespace bravik::terminal
