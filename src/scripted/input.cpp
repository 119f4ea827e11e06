/*
 * Plays a queue of scripted keys and pauses against a simulated clock. A pause gets its end time
 * on reaching the head of the queue, and ready() drops ended pauses before a read, poll or wait
 * looks for a key. Reads and waits move the clock forward instead of sleeping, while polling moves
 * nothing. The keyboard tells the clock when no key is left, so long idling, like endless polling,
 * ends in ScriptExhausted.
 */
#include "scripted/input.h"

#include <algorithm>

#include "platform/cp437.h"
#include "scripted/utf8.h"

namespace bravik::scripted {

namespace {
// Key tests without a key and without any time passing: a loop that polls like this forever
// would hang the test, so it ends as an exhausted script.
constexpr std::uint32_t emptyPollLimit = 1'000'000;
}  // namespace

platform::TimeOfDay ScriptedClock::now() {
  // The sum wraps at midnight: set to 23:59:59.50 and advanced by 600 ms, it leaves 100 ms of the
  // new day, 00:00:00.10.
  const std::uint64_t ms = (originOfDay_ + (elapsed_ - originElapsed_)) % day;
  return platform::TimeOfDay{static_cast<std::uint8_t>(ms / 3'600'000),
                             static_cast<std::uint8_t>(ms / 60'000 % 60),
                             static_cast<std::uint8_t>(ms / 1000 % 60), static_cast<std::uint8_t>(ms / 10 % 100)};
}

void ScriptedClock::set(platform::TimeOfDay time) {
  originElapsed_ = elapsed_;
  originOfDay_ = ((time.hour * 60ull + time.minute) * 60 + time.second) * 1000 + time.hundredths * 10ull;
}

void ScriptedClock::advance(std::uint64_t milliseconds) {
  elapsed_ += milliseconds;
  if (scriptEmpty_ && scriptEmpty_()) {
    // Idle time adds up over the clock's life and later keys do not reset it; reaching the limit
    // exactly is still allowed.
    idle_ += milliseconds;
    if (idle_ > idleLimit_)
      throw ScriptExhausted("the program waited more than " + std::to_string(idleLimit_) +
                            " ms in total with no scripted key left");
  }
}

ScriptedKeyboard::ScriptedKeyboard(ScriptedClock& clock) : clock_(clock) {
  clock_.watchIdle([this] { return pending() == 0; });
}

ScriptedKeyboard& ScriptedKeyboard::key(std::uint8_t code) {
  push(Entry{false, code, 0, 0});
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::keys(std::initializer_list<std::uint8_t> codes) {
  for (const auto code : codes) key(code);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::text(std::string_view cp437) {
  for (const char c : cp437) key(static_cast<std::uint8_t>(c));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::typeUtf8(std::string_view utf8) {
  for (const char32_t cp : decodeUtf8(utf8)) {
    const int code = platform::unicodeToCp437(cp);
    if (code < 0) throw ScriptError("no CP437 key for a typed character");
    key(static_cast<std::uint8_t>(code));
  }
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::pause(std::uint32_t milliseconds) {
  push(Entry{true, 0, milliseconds, 0});
  return *this;
}

std::size_t ScriptedKeyboard::pending() const {
  return static_cast<std::size_t>(
      std::count_if(script_.begin(), script_.end(), [](const Entry& e) { return !e.isPause; }));
}

void ScriptedKeyboard::push(Entry entry) {
  script_.push_back(entry);
  emptyPolls_ = 0;
  // An entry pushed behind others is started by pop() instead, once it reaches the head.
  if (script_.size() == 1) startHead();
}

void ScriptedKeyboard::pop() {
  script_.pop_front();
  if (!script_.empty()) startHead();
}

void ScriptedKeyboard::startHead() {
  Entry& head = script_.front();
  // Counted from when the entry before it is dropped: pauses of 100 and 50 ms scripted at 0 and
  // first polled at 500 end at 100 and 550.
  if (head.isPause) head.due = clock_.elapsed() + head.pause;
}

bool ScriptedKeyboard::ready() {
  while (!script_.empty() && script_.front().isPause && script_.front().due <= clock_.elapsed()) pop();
  return !script_.empty() && !script_.front().isPause;
}

std::uint8_t ScriptedKeyboard::readKey() {
  while (!ready()) {
    if (script_.empty()) throw ScriptExhausted("a key was read but the key script is empty");
    // ready() has just dropped the ended pauses, so due lies ahead and the unsigned difference
    // cannot wrap.
    clock_.advance(script_.front().due - clock_.elapsed());  // a read waits out the pause
  }
  const std::uint8_t code = script_.front().code;
  pop();
  return code;
}

bool ScriptedKeyboard::keyPressed() {
  if (ready()) return true;
  if (script_.empty() && ++emptyPolls_ > emptyPollLimit)
    throw ScriptExhausted("the program polled the keyboard a million times with no key left");
  return false;
}

bool ScriptedKeyboard::waitForKey(std::uint32_t milliseconds) {
  emptyPolls_ = 0;
  std::uint64_t left = milliseconds;
  while (!ready()) {
    if (script_.empty()) {
      clock_.advance(left);
      return false;
    }
    const std::uint64_t untilDue = script_.front().due - clock_.elapsed();
    // A pause ending exactly at the timeout still counts as ended: with 500 ms to go and a key
    // behind it, a wait of 500 returns true, one of 300 returns false.
    if (untilDue > left) {
      clock_.advance(left);
      return false;
    }
    clock_.advance(untilDue);
    left -= untilDue;
  }
  return true;
}

}  // namespace bravik::scripted
