// The real machine under a pseudo-terminal: a forked child runs a small program on it, the
// test ends it each way a run can end and checks that the terminal was given back.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/exit.h"
#include "platform/posix/real_machine.h"
#include "platform/posix/terminal_session.h"

namespace bravik::platform {
namespace {

// Leaves synchronised update, resets colours, turns line wrap on, restores the default cursor
// shape, shows the cursor and last leaves the alternate screen. The tests look for it as one
// piece, so a change of order in the session's restore must be made here too.
const std::string restoreSequence = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";

// Writes one cell per byte from column 1 and does not wrap, so the text has to be ASCII and fit in
// the row.
void show(Machine& m, const std::string& text, int row = 1) {
  for (std::size_t i = 0; i < text.size(); ++i)
    m.video.putCell(1 + static_cast<int>(i), row, static_cast<std::uint8_t>(text[i]), 0x1F);
}

// The modes a new pseudo-terminal starts with: line editing, echo, signals.
termios cookedModes() {
  // A throwaway pair is opened just to read its modes. Both ends are closed again before PtyRun
  // forks, so the child inherits neither.
  int master = -1;
  int slave = -1;
  termios modes{};
  openpty(&master, &slave, nullptr, nullptr, nullptr);
  tcgetattr(slave, &modes);
  close(slave);
  close(master);
  // If line editing were already off here, the later comparison with these modes would prove
  // nothing.
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  return modes;
}

// Owns the child process and both ends of its terminal. The test process plays the terminal: it
// types through the master, collects what the child prints in output_ and reads the modes through
// the slave.
class PtyRun {
 public:
  PtyRun(const std::function<void(Machine&)>& program, unsigned short columns = 80, unsigned short rows = 25) {
    winsize size{rows, columns, 0, 0};
    // Taken before the fork and handed to forkpty, so the child starts from exactly the modes that
    // expectRestored compares with later.
    initial_ = cookedModes();
    pid_ = forkpty(&master_, nullptr, &initial_, &size);
    // The child must leave by _exit: returning from here would run the rest of the test suite a
    // second time in the forked copy.
    if (pid_ == 0) _exit(runOnRealMachine(program));
    // Holding the slave open keeps its modes readable after the child has gone.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PtyRun() {
    // A test that stops at a failed ASSERT leaves its child running, so it is killed and waited
    // for here. After finish() has reaped it, the pid may belong to another process and must not
    // be signalled.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(slave_);
    close(master_);
  }

  // Reads the child's output until `text` has appeared `count` times in all.
  bool waitFor(const std::string& text, int count = 1) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The count covers all output since the start, not since the last call. To see a redraw of
    // READY, a test therefore waits for 2.
    while (occurrences(text) < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      drain(50);
    }
    return true;
  }
  void send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void resize(unsigned short columns, unsigned short rows) {
    winsize size{rows, columns, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }
  // Waits for the child to end; its wait status.
  int finish() {
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The output is read while waiting, because a child that fills the terminal's buffer would
    // block in its write and never end. On a timeout reaped_ stays false, which leaves the kill to
    // the destructor.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "child did not end";
        return -1;
      }
      drain(2);
    }
    reaped_ = true;
    // Picks up what the child wrote just before it ended, such as the restore sequence or an error
    // report.
    drain(0);
    return status;
  }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  termios modes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  const termios& initial() const { return initial_; }

 private:
  int occurrences(const std::string& text) const {
    int n = 0;
    // The search moves on by one byte, so overlapping matches count as well.
    for (std::size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) ++n;
    return n;
  }
  void drain(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    // Only the first poll waits for timeoutMs. Once something has arrived the wait drops to 0, so
    // the loop takes what is ready and returns.
    while (poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN)) {
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      output_.append(buffer, static_cast<std::size_t>(n));
      timeoutMs = 0;
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  bool reaped_ = false;
  termios initial_{};
  std::string output_;
};

// Call it after finish(), when the output is complete. Only the flags that raw mode commonly
// changes are compared, along with the restore sequence.
void expectRestored(const PtyRun& run) {
  const termios now = run.modes();
  const termios& was = run.initial();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), was.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_EQ(now.c_iflag & (ICRNL | IXON), was.c_iflag & (ICRNL | IXON));
  EXPECT_EQ(now.c_oflag & OPOST, was.c_oflag & OPOST);
  EXPECT_NE(run.output().find(restoreSequence), std::string::npos) << "screen, colours and cursor not given back";
}

// Shows READY and reads keys; 'q' ends normally, 'e' with a run-time error, anything else
// ends with the codes read as status (an arrow: 0 then the scan code).
void readyProgram(Machine& m) {
  show(m, "READY");
  for (;;) {
    const std::uint8_t key = m.keyboard.readKey();
    if (key == 'q') return;
    if (key == 'e') runtimeError(2, "File not found", "bravik.cfg");
    // An extended key arrives as two codes. For the down arrow the first read gives 0 and this
    // second one gives 80, which becomes the exit status.
    if (key == 0) exitProgram(m.keyboard.readKey());
    exitProgram(key);
  }
}

TEST(TerminalRestore, NormalEndGivesTheTerminalBack) {
  PtyRun run(readyProgram);
  ASSERT_TRUE(run.waitFor("READY"));
  // Checked while the child still runs; without it, a program that never touched the modes would
  // pass the restore check.
  EXPECT_EQ(run.modes().c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode while running";
  run.send("q");
  const int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectRestored(run);
  EXPECT_NE(run.output().find("\x1b[?1049h"), std::string::npos);
}

TEST(TerminalRestore, KeysReachTheGameAsDosCodes) {
  PtyRun run(readyProgram);
  ASSERT_TRUE(run.waitFor("READY"));
  run.send("\x1b[B");
  const int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 80);
  expectRestored(run);
}

TEST(TerminalRestore, RuntimeErrorIsReportedAfterTheRestore) {
  PtyRun run(readyProgram);
  ASSERT_TRUE(run.waitFor("READY"));
  run.send("e");
  const int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  expectRestored(run);
  const std::size_t report = run.output().find("Runtime error 2: File not found bravik.cfg");
  ASSERT_NE(report, std::string::npos);
  // The report has to follow the sequence, since text printed on the alternate screen would vanish
  // when the terminal leaves it.
  EXPECT_LT(run.output().find(restoreSequence), report);
}

TEST(TerminalRestore, CtrlCEndsWithStatus130) {
  PtyRun run(readyProgram);
  ASSERT_TRUE(run.waitFor("READY"));
  // With ISIG off the terminal raises no SIGINT for this byte; it reaches the machine as input.
  // Hence a normal exit with 130, where a real SIGINT in the signal test ends the child by that
  // signal.
  run.send("\x03");
  const int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  expectRestored(run);
}

TEST(TerminalRestore, CtrlCAlsoEndsADelay) {
  PtyRun run([](Machine& m) {
    show(m, "READY");
    // A minute is far beyond the 10 seconds finish() allows, so the test passes only if the delay
    // is cut short.
    m.clock.delay(60'000);
  });
  ASSERT_TRUE(run.waitFor("READY"));
  run.send("\x03");
  const int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  expectRestored(run);
}

TEST(TerminalRestore, EndingAndCrashSignalsGiveTheTerminalBack) {
  std::vector<int> signals{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT};
#if !defined(__SANITIZE_ADDRESS__)
  signals.push_back(SIGSEGV);  // the address sanitizer takes SIGSEGV over
  signals.push_back(SIGBUS);
#endif
  for (const int signal : signals) {
    PtyRun run(readyProgram);
    ASSERT_TRUE(run.waitFor("READY")) << strsignal(signal);
    kill(run.pid(), signal);
    const int status = run.finish();
    // The child must die of the signal itself after restoring, so that its parent sees the true
    // cause and not an ordinary exit status.
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal);
    EXPECT_EQ(WTERMSIG(status), signal);
    expectRestored(run);
  }
}

TEST(TerminalRestore, SmallWindowShowsANoticeUntilItFits) {
  // One row short of the 25 that are needed.
  PtyRun run(readyProgram, 80, 24);
  ASSERT_TRUE(run.waitFor("at least 80 x 25"));
  EXPECT_TRUE(run.waitFor("It is now 80 x 24."));
  // Had the key been kept, readyProgram would have ended with status 120, the code of x. The 0
  // checked at the end shows that it was dropped.
  run.send("x");  // typed at the notice: not for the game
  run.resize(100, 30);
  ASSERT_TRUE(run.waitFor("READY"));
  run.resize(100, 31);  // a resize redraws everything
  ASSERT_TRUE(run.waitFor("READY", 2));
  run.send("q");
  const int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectRestored(run);
}

TEST(TerminalRestore, ContinuingAfterAStopRedrawsInRawMode) {
  PtyRun run(readyProgram);
  ASSERT_TRUE(run.waitFor("READY"));
  // No stop is sent first; SIGCONT alone has to bring the redraw and raw mode back.
  kill(run.pid(), SIGCONT);
  ASSERT_TRUE(run.waitFor("READY", 2));
  EXPECT_EQ(run.modes().c_lflag & (ICANON | ECHO | ISIG), 0u);
  run.send("q");
  const int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectRestored(run);
}

TEST(TerminalRestore, NoTerminalSaysSoAndExitsWithOne) {
  int error[2];
  ASSERT_EQ(pipe(error), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(error[1], 2);
    // Status 99 would mean that the program was started although input and output are not a
    // terminal.
    _exit(runOnRealMachine([](Machine&) { _exit(99); }));
  }
  // With the parent's write end closed, the read below meets end of file instead of hanging if the
  // child printed nothing.
  close(error[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  char buffer[256] = {};
  const ssize_t n = read(error[0], buffer, sizeof buffer - 1);
  close(error[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  ASSERT_GT(n, 0);
  EXPECT_NE(std::string(buffer).find("must be a terminal"), std::string::npos);
}

}  // namespace
}  // namespace bravik::platform
