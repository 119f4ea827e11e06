#pragma once
// What the terminal and the window front ends share: the keyboard queue, and waits that
// present the frame first and then sleep until input, a due change of the picture (a blink, a
// cursor toggle) or the end of the wait. No CPU while idle.
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/key_queue.h"
#include "platform/keyboard.h"

namespace bravik::host {

// Milliseconds of the monotonic clock.
std::uint64_t steadyMilliseconds();

class FrontEndKeyboard : public platform::Keyboard {
 public:
  std::uint8_t readKey() final;
  bool keyPressed() final;
  bool waitForKey(std::uint32_t milliseconds) final;
  // The screen library's delay: the frame is shown first; keys typed meanwhile are queued.
  void delay(std::uint32_t milliseconds);
  // Presents the changes since the last frame.
  virtual void flush() = 0;
  // Any thread: ends the waitForKey under way (or the next one) early, for a key that came
  // from elsewhere (a phone, in party mode); readKey and delay go on waiting.
  void wake();

 protected:
  // Sleeps for at most `timeoutMs` (-1: until something happens), then takes in what arrived.
  virtual void sleep(int timeoutMs) = 0;
  // The earliest moment after `now` at which the front end must wake by itself (a blink, a
  // cursor toggle, an input timeout), if any.
  virtual std::optional<std::uint64_t> nextWake(std::uint64_t now) = 0;

  // Any thread: makes a sleep under way, or the next one, return soon.
  virtual void interruptSleep() {}

  platform::KeyQueue queue_;

 private:
  // Sleeps until the deadline (none: forever) or, with `untilKey`, until a code is queued;
  // with `wakeable`, until wake() too.
  void waitUntil(std::optional<std::uint64_t> deadline, bool untilKey, bool wakeable = false);

  std::atomic<bool> woken_{false};
};

// The earlier of two optional moments.
std::optional<std::uint64_t> earliest(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b);

}  // namespace bravik::host
