#include "terminal/controlling_terminal.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/quiet_stderr.h"

namespace bravik::terminal {
namespace {

// Sent on taking the terminal over: alternate screen, cursor hidden, autowrap off (so the
// bottom-right cell can be written without a scroll).
constexpr std::string_view enterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// Sent on giving it back: close an open synchronized frame, default colours, autowrap on,
// the user's cursor shape, cursor shown (not part of the alternate screen's state on every
// terminal), main screen.
constexpr std::string_view restoreSequence = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";

// Every signal whose default action ends the process gives the terminal back first: those a
// user or the system sends (a timer, a CPU limit, kill -USR1, the real-time ones) and those of
// a crash. The real-time signals are added at run time (SIGRTMIN is not a constant).
constexpr std::array endSignals{
    SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr std::array crashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr std::array redrawSignals{SIGWINCH, SIGCONT};
// Ignored instead: a closed terminal or pipe shows as a failed write (EPIPE), and a file size
// limit as a failed write of the file (EFBIG), which the game reports as its run-time error.
constexpr std::array ignoredSignals{SIGPIPE, SIGXFSZ};

// What the signal handlers need. Kept on purpose as the one piece of process-wide state: a
// signal handler can reach nothing else. Only async-signal-safe calls touch it from there.
struct TerminalState {
  std::atomic<bool> active{false};
  std::atomic<bool> redraw{false};
  termios saved{};
  termios raw{};
  int wakeRead = -1;
  int wakeWrite = -1;
  // While the game owns the screen, standard error on a terminal points at /dev/null.
  host::StandardErrorSwitch stderrSwitch;
  struct sigaction previous[NSIG] {};
  bool exitHookInstalled = false;
};

TerminalState& state() {
  static TerminalState s;
  return s;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void restoreNow() {
  TerminalState& s = state();
  if (!s.active.exchange(false)) return;
  const int saved = errno;
  writeAll(STDOUT_FILENO, restoreSequence);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &s.saved);
  s.stderrSwitch.speak();
  errno = saved;
}

void enterNow() {
  TerminalState& s = state();
  // Marked taken before anything changes: a signal while raw mode is set or the sequence
  // written (it waits on a terminal that has stopped reading) gives it back all the same.
  s.active = true;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &s.raw);  // type-ahead from the shell is dropped
  writeAll(STDOUT_FILENO, enterSequence);
  s.stderrSwitch.quiet();
}

void requestRedraw() {
  TerminalState& s = state();
  s.redraw = true;
  const int saved = errno;
  const char byte = 1;
  if (s.wakeWrite >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(s.wakeWrite, &byte, 1);
  }
  errno = saved;
}

// While the terminal is given back or taken again every other signal waits: a second ending
// signal (a session sends SIGTERM, then SIGHUP) would find the work claimed by the first
// handler and end the program half-way through it. onEndSignal unblocks only its own signal to
// die, onSuspend only SIGTSTP to stop.
struct sigaction maskedAction(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = flags;
  return action;
}

constexpr int suspendFlags = SA_RESTART;

extern "C" void onEndSignal(int signal) {
  restoreNow();
  // Die of the signal here and now, with its default action: another library (the audio
  // system, say) must get no chance to take the signal over between the reset and the raise.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal);
}

extern "C" void onSuspend(int) {
  restoreNow();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &stop, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  ::raise(SIGTSTP);
  ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);  // stops here until SIGCONT
  const struct sigaction again = maskedAction(onSuspend, suspendFlags);
  ::sigaction(SIGTSTP, &again, nullptr);
  enterNow();
  requestRedraw();
}

extern "C" void onRedrawSignal(int) { requestRedraw(); }

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action = maskedAction(handler, flags);
  // A redraw request only sets a flag and writes a byte: nothing for another signal to break.
  if (handler != onEndSignal && handler != onSuspend) sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, &state().previous[signal]);
}

void uninstall(int signal) { ::sigaction(signal, &state().previous[signal], nullptr); }

void installHandlers() {
  for (const int s : endSignals) install(s, onEndSignal, SA_RESETHAND);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, onEndSignal, SA_RESETHAND);
  for (const int s : crashSignals) install(s, onEndSignal, SA_RESETHAND | SA_ONSTACK);
  for (const int s : redrawSignals) install(s, onRedrawSignal, SA_RESTART);
  install(SIGTSTP, onSuspend, suspendFlags);
  for (const int s : ignoredSignals) install(s, SIG_IGN, 0);
}

void uninstallHandlers() {
  for (const int s : endSignals) uninstall(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) uninstall(s);
  for (const int s : crashSignals) uninstall(s);
  for (const int s : redrawSignals) uninstall(s);
  uninstall(SIGTSTP);
  for (const int s : ignoredSignals) uninstall(s);
}

termios rawMode(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // ISIG off: Ctrl-C arrives as a byte and the game ends itself, cleanly, with status 130.
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;  // reads return what is there; waits are poll()'s job
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

bool standardStreamsAreTerminals() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

Terminal::Terminal() {
  TerminalState& s = state();
  if (!standardStreamsAreTerminals()) throw std::runtime_error("standard input and output must be a terminal");
  if (s.wakeRead >= 0) throw std::logic_error("the terminal is already taken over");
  if (::tcgetattr(STDIN_FILENO, &s.saved) != 0) throw std::runtime_error(std::strerror(errno));
  s.raw = rawMode(s.saved);
  std::array<int, 2> pipe{};
  if (::pipe(pipe.data()) != 0) throw std::runtime_error(std::strerror(errno));
  for (const int fd : pipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  s.wakeRead = pipe[0];
  s.wakeWrite = pipe[1];
  s.redraw = false;
  s.stderrSwitch = host::StandardErrorSwitch::whenTerminal();

  // An alternate stack, so that even a stack overflow gives the terminal back.
  signalStack_.resize(64 * 1024);
  stack_t stack{};
  stack.ss_sp = signalStack_.data();
  stack.ss_size = signalStack_.size();
  ::sigaltstack(&stack, nullptr);
  installHandlers();
  if (!s.exitHookInstalled) {
    std::atexit(restoreNow);
    s.exitHookInstalled = true;
  }
  enterNow();
}

Terminal::~Terminal() {
  restore();
  uninstallHandlers();
  stack_t stack{};
  stack.ss_flags = SS_DISABLE;
  ::sigaltstack(&stack, nullptr);
  TerminalState& s = state();
  ::close(s.wakeRead);
  ::close(s.wakeWrite);
  s.wakeRead = -1;
  s.wakeWrite = -1;
  s.stderrSwitch = host::StandardErrorSwitch();
}

void Terminal::restore() { restoreNow(); }

bool Terminal::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // EIO or EPIPE: the terminal is gone
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

long Terminal::read(std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return n < 0 ? -1 : static_cast<long>(n);
  }
}

Terminal::Size Terminal::size() const {
  winsize w{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0 || w.ws_col == 0 || w.ws_row == 0) return {80, 25};
  return {w.ws_col, w.ws_row};
}

int Terminal::inputFd() const { return STDIN_FILENO; }

int Terminal::wakeFd() const { return state().wakeRead; }

void Terminal::wake() {
  const char byte = 0;
  if (const int fd = state().wakeWrite; fd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
}

bool Terminal::takeRedrawRequest() {
  TerminalState& s = state();
  std::array<char, 64> drain{};
  while (::read(s.wakeRead, drain.data(), drain.size()) > 0) {
  }
  return s.redraw.exchange(false);
}

}  // namespace bravik::terminal
