/*
 * Runs the game's waits as one loop: draw what changed, test whether the wait is over, then sleep
 * in poll() until the nearest event. Input passes from sleep() through the decoder and take() into
 * the queue, from which readKey() takes codes. Drawing happens only inside flush(), so a game that
 * neither waits nor polls for keys shows nothing new. Ctrl-C and a lost terminal leave as a
 * ProgramExit exception from within these calls.
 */
#include "platform/posix/terminal_session.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/exit.h"

namespace bravik::platform {
namespace {

// The shell's status for a program ended by Ctrl-C (128 + SIGINT).
constexpr int interruptStatus = 130;
// The status when the terminal went away under the program (128 + SIGHUP).
constexpr int hangUpStatus = 129;

// Keeps the value within int for poll(). Waking early is harmless because waitUntil() recomputes
// the rest: 90,000 ms becomes a sleep of 60,000 and then one of 30,000.
int clampTimeout(std::uint64_t ms) { return static_cast<int>(std::min<std::uint64_t>(ms, 60'000)); }

}  // namespace

std::uint64_t steadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TerminalSession::TerminalSession(Terminal& terminal, VideoState& video, ColourDepth depth)
    : terminal_(terminal), video_(video), renderer_(depth) {}

std::uint8_t TerminalSession::readKey() {
  waitUntil(std::nullopt, true);
  return queue_.take();
}

bool TerminalSession::keyPressed() {
  // Drawing here keeps the picture current in a loop that only polls for keys; the zero timeout
  // then collects pending input without blocking.
  flush();
  sleep(0);
  return !queue_.empty();
}

bool TerminalSession::waitForKey(std::uint32_t milliseconds) {
  waitUntil(steadyMilliseconds() + milliseconds, true);
  return !queue_.empty();
}

void TerminalSession::delay(std::uint32_t milliseconds) { waitUntil(steadyMilliseconds() + milliseconds, false); }

void TerminalSession::waitUntil(std::optional<std::uint64_t> deadline, bool untilKey) {
  for (;;) {
    flush();
    if (untilKey && !queue_.empty()) return;
    const std::uint64_t now = steadyMilliseconds();
    if (deadline && now >= *deadline) return;
    // The nearest of three times wins: with the deadline 1000 ms away, a pending escape due in 50
    // and a blink toggle in 300, the sleep lasts 50. With none of them, poll() has no limit.
    std::optional<std::uint64_t> wake = deadline;
    const auto earliest = [&wake](std::uint64_t at) { wake = wake ? std::min(*wake, at) : at; };
    if (const auto escape = decoder_.deadline()) earliest(*escape);
    if (hasBlinkingCells(video_)) earliest(nextBlinkToggle(now));
    sleep(wake ? clampTimeout(*wake > now ? *wake - now : 0) : -1);
  }
}

void TerminalSession::sleep(int timeoutMs) {
  std::array<pollfd, 2> fds{pollfd{terminal_.inputFd(), POLLIN, 0}, pollfd{terminal_.wakeFd(), POLLIN, 0}};
  const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
  if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw ProgramExit{hangUpStatus, {}};
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) readInput();
  // Runs after a timeout too, since a pending escape expires by time alone, with no byte arriving
  // to trigger it.
  settleInput();
}

void TerminalSession::readInput() {
  std::array<std::uint8_t, 4096> buffer{};
  const long n = terminal_.read(buffer);
  if (n < 0) throw ProgramExit{hangUpStatus, {}};
  DecodedInput input;
  decoder_.feed(std::span(buffer).first(static_cast<std::size_t>(n)), steadyMilliseconds(), input);
  take(input);
}

void TerminalSession::settleInput() {
  DecodedInput input;
  decoder_.expire(steadyMilliseconds(), input);
  take(input);
}

void TerminalSession::take(DecodedInput& input) {
  // Tested before dropKeys_, so Ctrl-C still ends the program while the size notice is up.
  if (input.interrupt) throw ProgramExit{interruptStatus, {}};
  if (dropKeys_) return;
  for (const KeyStroke& key : input.keys) queue_.push(key);
}

void TerminalSession::flush() {
  if (terminal_.takeRedrawRequest()) {
    renderer_.invalidate();
    redraw_ = true;
  }
  const Terminal::Size size = terminal_.size();
  if (size.columns < minimumColumns || size.rows < minimumRows) waitWhileTooSmall();
  const bool blink = blinkVisibleAt(steadyMilliseconds());
  if (!video_.dirty && !redraw_ && blink == lastBlink_) return;
  frame_.clear();
  redraw_ = false;
  renderer_.render(video_, blink, frame_);
  video_.dirty = false;
  lastBlink_ = blink;
  if (!frame_.empty()) send(frame_);
}

void TerminalSession::waitWhileTooSmall() {
  dropKeys_ = true;
  Terminal::Size size = terminal_.size();
  while (size.columns < minimumColumns || size.rows < minimumRows) {
    std::string notice = "\x1b[?2026h\x1b[0m\x1b[2J\x1b[?25l\x1b[H";
    notice += "Please make this window at least 80 x 25.\x1b[2;1H";
    notice += "It is now " + std::to_string(size.columns) + " x " + std::to_string(size.rows) + ".";
    notice += "\x1b[3;1HThe game goes on when it fits.\x1b[?2026l";
    send(notice);
    // Keys also end sleep(), so only a redraw request leads to a new measurement and notice.
    do {
      sleep(-1);
    } while (!terminal_.takeRedrawRequest());
    size = terminal_.size();
  }
  dropKeys_ = false;
  // The notice has overwritten the picture, so the next frame must be drawn even if the video
  // state is unchanged.
  renderer_.invalidate();
  redraw_ = true;
}

void TerminalSession::send(const std::string& bytes) {
  if (!terminal_.write(bytes)) throw ProgramExit{hangUpStatus, {}};
}

}  // namespace bravik::platform
