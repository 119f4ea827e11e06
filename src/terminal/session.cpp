#include "terminal/session.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/exit.h"
#include "terminal/side_panel_drawing.h"

namespace bravik::terminal {
namespace {

// The shell's status for a program ended by Ctrl-C (128 + SIGINT).
constexpr int interruptStatus = 130;
// The status when the terminal went away under the program (128 + SIGHUP).
constexpr int hangUpStatus = 129;

// The removal key of the panel: F9, which the game never reads.
constexpr platform::KeyStroke removalKey{0, 0x43};

}  // namespace

// The panel changes on another thread (the room's server), which may outlive the session.
struct TerminalSession::PanelWake {
  int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  std::atomic<bool> open{true};
  ~PanelWake() {
    if (fd >= 0) ::close(fd);
  }
  void post() const {
    const std::uint64_t one = 1;
    if (open.load() && fd >= 0) [[maybe_unused]]
      const ssize_t n = ::write(fd, &one, sizeof one);
  }
  bool take() const {
    std::uint64_t count = 0;
    return fd >= 0 && ::read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
  }
};

TerminalSession::TerminalSession(Terminal& terminal, platform::VideoState& video, ColourDepth depth,
                                 platform::CodePage codePage, TerminalCharset charset, host::SidePanel* panel)
    : terminal_(terminal),
      video_(video),
      renderer_(depth, codePage, charset),
      decoder_(codePage),
      codePage_(codePage),
      panel_(panel) {
  if (panel_ == nullptr) return;
  panelWake_ = std::make_shared<PanelWake>();
  panel_->onChange([wake = panelWake_] { wake->post(); });
}

TerminalSession::~TerminalSession() {
  if (panelWake_) panelWake_->open.store(false);
}

std::optional<std::uint64_t> TerminalSession::nextWake(std::uint64_t now) {
  std::optional<std::uint64_t> wake = decoder_.deadline();
  if (platform::hasBlinkingCells(video_)) wake = host::earliest(wake, platform::nextBlinkToggle(now));
  return wake;
}

void TerminalSession::sleep(int timeoutMs) {
  std::array<pollfd, 3> fds{pollfd{terminal_.inputFd(), POLLIN, 0}, pollfd{terminal_.wakeFd(), POLLIN, 0},
                            pollfd{panelWake_ ? panelWake_->fd : -1, POLLIN, 0}};
  const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
  if (ready > 0 && (fds[2].revents & POLLIN) != 0 && panelWake_->take()) panelStale_ = true;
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
  for (const platform::KeyStroke& key : input.keys)
    if (!panelKey(key)) queue_.push(key);
}

// F9 and the key after it belong to the panel: a digit removes the phone at that place.
bool TerminalSession::panelKey(const platform::KeyStroke& key) {
  if (panel_ == nullptr) return false;
  if (removing_) {
    removing_ = false;
    if (key.code >= '1' && key.code <= '9')
      if (const int item = panel_->itemAt(key.code - '0'); item != 0) panel_->remove(item);
    return true;
  }
  if (key == removalKey) {
    removing_ = true;
    return true;
  }
  return false;
}

void TerminalSession::flush() {
  if (terminal_.takeRedrawRequest()) {
    renderer_.invalidate();
    redraw_ = true;
  }
  const Terminal::Size size = terminal_.size();
  if (size.columns < minimumColumns || size.rows < minimumRows) waitWhileTooSmall();
  if (panel_ != nullptr && !joinShown_) showJoinScreen();
  const bool blink = platform::blinkVisibleAt(host::steadyMilliseconds());
  if (!video_.dirty && !redraw_ && blink == lastBlink_ && !(panel_ != nullptr && panelStale_)) return;
  frame_.clear();
  const bool cleared = redraw_;  // the renderer clears the whole terminal after an invalidate
  redraw_ = false;
  renderer_.render(video_, blink, frame_);
  video_.dirty = false;
  lastBlink_ = blink;
  if (!frame_.empty()) send(frame_);
  if (panel_ != nullptr) drawPanel(cleared);
}

void TerminalSession::drawPanel(bool screenCleared) {
  if (!panelStale_ && !screenCleared) return;
  panelStale_ = false;
  const Terminal::Size size = terminal_.size();
  const auto place = panelPlace(size.columns, size.rows);
  if (!place) return;
  send(panelBytes(panel_->view(place->columns, place->rows, host::SidePanel::Removal::key), *place, codePage_));
}

// Before the game's first frame: the whole terminal tells how to join, until a key is pressed
// (that key goes no further) or a phone has joined.
void TerminalSession::showJoinScreen() {
  joinShown_ = true;
  bool draw = true;
  for (;;) {
    if (terminal_.takeRedrawRequest() || panelStale_) draw = true;
    if (draw) {
      draw = false;
      panelStale_ = false;
      const Terminal::Size size = terminal_.size();
      const PanelPlace place{1, 1, size.columns, size.rows - 1};
      std::string bytes = "\x1b[?2026h\x1b[0m\x1b[2J\x1b[?25l";
      bytes +=
          panelBytes(panel_->view(place.columns, place.rows, host::SidePanel::Removal::key), place, codePage_);
      bytes += "\x1b[" + std::to_string(size.rows) + ";2HPress a key to start the game.\x1b[?2026l";
      send(bytes);
    }
    sleep(-1);
    // A key, or the first phone in the room: the game goes on to its logo (the phones play it).
    if (!queue_.empty() || panel_->itemAt(1) != 0) break;
  }
  queue_.clear();
  renderer_.invalidate();
  redraw_ = true;
  panelStale_ = true;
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
    // A key press also ends sleep(), so the inner loop goes on until a redraw is requested; only
    // then is the size read again and the notice, if still needed, rewritten. At 100 x 20 the rows
    // alone keep it up.
    do {
      sleep(-1);
    } while (!terminal_.takeRedrawRequest());
    size = terminal_.size();
  }
  dropKeys_ = false;
  // The notice has overwritten the screen, so what the renderer remembers of it no longer holds.
  renderer_.invalidate();
  redraw_ = true;
}

void TerminalSession::send(const std::string& bytes) {
  if (!terminal_.write(bytes)) throw platform::ProgramExit{hangUpStatus, {}};
}

}  // namespace bravik::terminal
