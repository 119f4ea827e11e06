#include "terminal/session.h"

#include <poll.h>

#include <array>

#include "platform/exit.h"

namespace bravik::terminal {
namespace {

// The shell's status for a program ended by Ctrl-C (128 + SIGINT).
constexpr int interruptStatus = 130;
// The status when the terminal went away under the program (128 + SIGHUP).
constexpr int hangUpStatus = 129;

}  // namespace

TerminalSession::TerminalSession(Terminal& terminal, platform::VideoState& video, ColourDepth depth,
                                 platform::CodePage codePage, TerminalCharset charset)
    : terminal_(terminal), video_(video), renderer_(depth, codePage, charset), decoder_(codePage) {}

std::optional<std::uint64_t> TerminalSession::nextWake(std::uint64_t now) {
  std::optional<std::uint64_t> wake = decoder_.deadline();
  if (platform::hasBlinkingCells(video_)) wake = host::earliest(wake, platform::nextBlinkToggle(now));
  return wake;
}

void TerminalSession::sleep(int timeoutMs) {
  std::array<pollfd, 2> fds{pollfd{terminal_.inputFd(), POLLIN, 0}, pollfd{terminal_.wakeFd(), POLLIN, 0}};
  const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
  if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
    throw platform::ProgramExit{hangUpStatus, {}};
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) readInput();
  settleInput();
}

void TerminalSession::readInput() {
  std::array<std::uint8_t, 4096> buffer{};
  const long n = terminal_.read(buffer);
  if (n < 0) throw platform::ProgramExit{hangUpStatus, {}};
  DecodedInput input;
  decoder_.feed(std::span(buffer).first(static_cast<std::size_t>(n)), host::steadyMilliseconds(), input);
  take(input);
}

void TerminalSession::settleInput() {
  DecodedInput input;
  decoder_.expire(host::steadyMilliseconds(), input);
  take(input);
}

void TerminalSession::take(DecodedInput& input) {
  if (input.interrupt) throw platform::ProgramExit{interruptStatus, {}};
  if (dropKeys_) return;
  for (const platform::KeyStroke& key : input.keys) queue_.push(key);
}

void TerminalSession::flush() {
  if (terminal_.takeRedrawRequest()) {
    renderer_.invalidate();
    redraw_ = true;
  }
  const Terminal::Size size = terminal_.size();
  if (size.columns < minimumColumns || size.rows < minimumRows) waitWhileTooSmall();
  const bool blink = platform::blinkVisibleAt(host::steadyMilliseconds());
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
    do {
      sleep(-1);
    } while (!terminal_.takeRedrawRequest());
    size = terminal_.size();
  }
  dropKeys_ = false;
  renderer_.invalidate();
  redraw_ = true;
}

void TerminalSession::send(const std::string& bytes) {
  if (!terminal_.write(bytes)) throw platform::ProgramExit{hangUpStatus, {}};
}

}  // namespace bravik::terminal
