#pragma once
// The real keyboard and display: presents the VideoState on the terminal whenever the game
// waits, and turns the terminal's input into the keyboard queue. Every wait sleeps in poll()
// until input, a resize, a due blink toggle or the end of the wait: no CPU while idle.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/posix/key_queue.h"
#include "platform/posix/terminal.h"
#include "platform/terminal_renderer.h"
#include "platform/video.h"

namespace bravik::platform {

class TerminalSession final : public Keyboard {
 public:
  TerminalSession(Terminal& terminal, VideoState& video, ColourDepth depth);

  std::uint8_t readKey() override;
  bool keyPressed() override;
  bool waitForKey(std::uint32_t milliseconds) override;
  // The screen library's delay: the frame is shown first; keys typed meanwhile are queued.
  void delay(std::uint32_t milliseconds);
  // Sends the changes since the last frame. While the window is smaller than 80x25 it shows a
  // notice instead and waits until the window is large enough.
  void flush();

  static constexpr int minimumColumns = 80;
  static constexpr int minimumRows = 25;

 private:
  // Sleeps until the deadline (none: forever) or, with `untilKey`, until a code is queued.
  void waitUntil(std::optional<std::uint64_t> deadline, bool untilKey);
  // Sleeps in poll() for at most `timeoutMs` (-1: no limit), then takes in what arrived.
  void sleep(int timeoutMs);
  void readInput();
  void settleInput();
  void take(DecodedInput& input);
  void waitWhileTooSmall();
  void send(const std::string& bytes);

  Terminal& terminal_;
  VideoState& video_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  KeyQueue queue_;
  std::string frame_;
  bool redraw_ = true;
  bool lastBlink_ = true;
  bool dropKeys_ = false;  // while the size notice is up, typed keys go nowhere
};

// Milliseconds of the monotonic clock.
std::uint64_t steadyMilliseconds();

}  // namespace bravik::platform
