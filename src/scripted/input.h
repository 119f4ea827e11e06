#pragma once
// The keyboard and the clock of the scripted machine. Time passes only when the program waits
// (a delay, a key wait, a key read that meets a pause in the script), so runs are exact.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace bravik::scripted {

// The program asked for more input than the test scripted (a key read with no keys left, a
// random draw with none left, or a very long idle): the test fails instead of hanging.
class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The test scripted something impossible (a random draw not below its bound, ...).
class ScriptError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ScriptedClock : public platform::Clock {
 public:
  static constexpr std::uint64_t day = 24ull * 60 * 60 * 1000;

  platform::TimeOfDay now() override;
  void delay(std::uint32_t milliseconds) override { advance(milliseconds); }

  // The time of day from now on (default 20:00:00.00).
  void set(platform::TimeOfDay time);
  // Lets time pass. Time that passes while the key script is empty counts as idle; more than
  // the idle limit (default one day) in total throws ScriptExhausted.
  void advance(std::uint64_t milliseconds);
  // Milliseconds since the machine started.
  std::uint64_t elapsed() const { return elapsed_; }
  void setIdleLimit(std::uint64_t milliseconds) { idleLimit_ = milliseconds; }
  // Installed by the keyboard: true while no key is left in the script.
  void watchIdle(std::function<bool()> scriptEmpty) { scriptEmpty_ = std::move(scriptEmpty); }

 private:
  std::uint64_t elapsed_ = 0;
  std::uint64_t originElapsed_ = 0;
  std::uint64_t originOfDay_ = 20ull * 60 * 60 * 1000;
  std::uint64_t idle_ = 0;
  std::uint64_t idleLimit_ = day;
  std::function<bool()> scriptEmpty_;
};

// Key codes as the BIOS queue gives them; an extended key is 0 and then its scan code.
namespace key {
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t escape = 27;
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t up = 72;  // scan codes, after a 0
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
}  // namespace key

class ScriptedKeyboard : public platform::Keyboard {
 public:
  explicit ScriptedKeyboard(ScriptedClock& clock);
  ~ScriptedKeyboard() override { clock_.watchIdle({}); }
  ScriptedKeyboard(const ScriptedKeyboard&) = delete;
  ScriptedKeyboard& operator=(const ScriptedKeyboard&) = delete;

  // Script building; each call appends and returns the keyboard for chaining.
  ScriptedKeyboard& key(std::uint8_t code);
  ScriptedKeyboard& keys(std::initializer_list<std::uint8_t> codes);
  ScriptedKeyboard& text(std::string_view cp437);     // one code per byte
  ScriptedKeyboard& typeUtf8(std::string_view utf8);  // as the terminal decodes typing
  ScriptedKeyboard& extended(std::uint8_t scanCode) { return keys({0, scanCode}); }
  ScriptedKeyboard& up() { return extended(key::up); }
  ScriptedKeyboard& down() { return extended(key::down); }
  ScriptedKeyboard& left() { return extended(key::left); }
  ScriptedKeyboard& right() { return extended(key::right); }
  ScriptedKeyboard& enter() { return key(key::enter); }
  ScriptedKeyboard& escape() { return key(key::escape); }
  // The keys after the pause arrive the given milliseconds after the key before it was read
  // (or after the pause was scripted, when the queue was empty).
  ScriptedKeyboard& pause(std::uint32_t milliseconds);

  // Codes left in the script (pauses not counted).
  std::size_t pending() const;

  std::uint8_t readKey() override;  // throws ScriptExhausted when nothing is left
  bool keyPressed() override;
  bool waitForKey(std::uint32_t milliseconds) override;

 private:
  struct Entry {
    bool isPause = false;
    std::uint8_t code = 0;
    std::uint32_t pause = 0;
    std::uint64_t due = 0;  // clock time a pause ends, set once it heads the queue
  };
  void push(Entry entry);
  void pop();
  void startHead();
  // Drops pauses that have ended; true when a code heads the queue.
  bool ready();

  ScriptedClock& clock_;
  std::deque<Entry> script_;
  std::uint32_t emptyPolls_ = 0;
};

}  // namespace bravik::scripted
