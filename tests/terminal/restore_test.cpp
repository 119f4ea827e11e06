// The real machine under a pseudo-terminal: a forked child runs a small program on it, the
// test ends it each way a run can end and checks that the terminal was given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "platform/exit.h"
#include "support/pty_session.h"
#include "terminal/session.h"
#include "terminal/terminal_machine.h"

namespace bravik::terminal {
namespace {

using test_support::endedBy;
using test_support::exitsWith;

const std::string restoreSequence = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";

void show(platform::Machine& m, const std::string& text, int row = 1) {
  for (std::size_t i = 0; i < text.size(); ++i)
    m.video.putCell(1 + static_cast<int>(i), row, static_cast<std::uint8_t>(text[i]), 0x1F);
}

// `program` on the real machine under a new pseudo-terminal.
class PtyRun : public test_support::PtySession {
 public:
  explicit PtyRun(std::function<void(platform::Machine&)> program, unsigned short columns = 80,
                  unsigned short rows = 25)
      : PtySession([program = std::move(program)] { return runOnTerminalMachine(program); }, columns, rows) {}
};

void expectRestored(const PtyRun& run) { test_support::expectGivenBack(run, restoreSequence); }

// Shows READY and reads keys; 'q' ends normally, 'e' with a run-time error, anything else
// ends with the codes read as status (an arrow: 0 then the scan code).
void readyProgram(platform::Machine& m) {
  show(m, "READY");
  for (;;) {
    const std::uint8_t key = m.keyboard.readKey();
    if (key == 'q') return;
    if (key == 'e') platform::runtimeError(2, "File not found", "bravik.cfg");
    if (key == 0) platform::exitProgram(m.keyboard.readKey());
    platform::exitProgram(key);
  }
}

// Shows READY, then waits a minute.
void delayProgram(platform::Machine& m) {
  show(m, "READY");
  m.clock.delay(60'000);
}

// Each case: the program shows READY, then is given keys or a signal.
using EndingCase = test_support::EndingCase<void (*)(platform::Machine&)>;
class TerminalRestoreEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(TerminalRestoreEnding, GivesTheTerminalBack) {
  const EndingCase& c = GetParam();
  if (test_support::sanitizerTakesOver(c.signal))
    GTEST_SKIP() << "the address sanitizer takes " << strsignal(c.signal) << " over";
  PtyRun run(c.start);
  ASSERT_TRUE(run.waitFor("READY"));
  EXPECT_EQ(run.modes().c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode while running";
  ASSERT_NO_FATAL_FAILURE(test_support::endAsTheCaseSays(run, c));
  expectRestored(run);
  EXPECT_NE(run.output().find("\x1b[?1049h"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalRestore, TerminalRestoreEnding,
    ::testing::Values(EndingCase{"NormalEnd", readyProgram, "q", 0, exitsWith(0)},
                      // An arrow reaches the game as its DOS codes: 0, then the scan code.
                      EndingCase{"ArrowKeyAsDosCodes", readyProgram, "\x1b[B", 0, exitsWith(80)},
                      EndingCase{"CtrlCEndsWith130", readyProgram, "\x03", 0, exitsWith(130)},
                      EndingCase{"CtrlCAlsoEndsADelay", delayProgram, "\x03", 0, exitsWith(130)},
                      EndingCase{"Sigterm", readyProgram, "", SIGTERM, endedBy(SIGTERM)},
                      EndingCase{"Sighup", readyProgram, "", SIGHUP, endedBy(SIGHUP)},
                      EndingCase{"Sigint", readyProgram, "", SIGINT, endedBy(SIGINT)},
                      EndingCase{"Sigquit", readyProgram, "", SIGQUIT, endedBy(SIGQUIT)},
                      EndingCase{"Sigabrt", readyProgram, "", SIGABRT, endedBy(SIGABRT)},
                      EndingCase{"Sigsegv", readyProgram, "", SIGSEGV, endedBy(SIGSEGV)},
                      EndingCase{"Sigbus", readyProgram, "", SIGBUS, endedBy(SIGBUS)},
                      // Every other signal whose default action ends the process.
                      EndingCase{"Sigusr1", readyProgram, "", SIGUSR1, endedBy(SIGUSR1)},
                      EndingCase{"Sigusr2", readyProgram, "", SIGUSR2, endedBy(SIGUSR2)},
                      EndingCase{"Sigalrm", readyProgram, "", SIGALRM, endedBy(SIGALRM)},
                      EndingCase{"Sigvtalrm", readyProgram, "", SIGVTALRM, endedBy(SIGVTALRM)},
                      EndingCase{"Sigprof", readyProgram, "", SIGPROF, endedBy(SIGPROF)},
                      EndingCase{"Sigxcpu", readyProgram, "", SIGXCPU, endedBy(SIGXCPU)},
                      EndingCase{"Sigsys", readyProgram, "", SIGSYS, endedBy(SIGSYS)},
                      EndingCase{"ARealTimeSignal", readyProgram, "", SIGRTMIN + 3, endedBy(SIGRTMIN + 3)}),
    test_support::caseName<void (*)(platform::Machine&)>);

// Types 'q' at the ready program: a normal end, the terminal given back.
void quitAndExpectRestored(PtyRun& run) {
  run.send("q");
  ASSERT_NO_FATAL_FAILURE(test_support::expectEnding(run.finish(), exitsWith(0)));
  expectRestored(run);
}

// A closed pipe and a file size limit show as failed writes instead: the program goes on.
TEST(TerminalRestore, SigpipeAndSigxfszAreIgnored) {
  PtyRun run(readyProgram);
  ASSERT_TRUE(run.waitFor("READY"));
  run.signal(SIGPIPE);
  run.signal(SIGXFSZ);
  quitAndExpectRestored(run);
}

// Shows READY, then writes far more than the terminal holds: once the reader stops, the writes
// block, as on a terminal that has stopped reading (a scroll lock, a busy emulator).
void floodProgram(platform::Machine& m) {
  show(m, "READY");
  m.clock.delay(1);
  // A byte a write, so that the terminal is full to its last byte, not only too full for a block.
  for (;;) (void)::write(STDOUT_FILENO, "x", 1);
}

// Fills the terminal with the flood program, sends `first` (its handler's restore write then
// waits on the full terminal) and `second` while it waits; gives the wait status.
int signalsDuringARestore(PtyRun& run, int first, int second) {
  EXPECT_TRUE(run.waitFor("READY"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the flood fills the terminal
  run.signal(first);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its handler's write waits
  run.signal(second);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return run.finish();  // reads the terminal again
}

// A second ending signal while the first one's handler waits to give the terminal back (the
// session's SIGTERM, then its SIGHUP, say) must not end the program before it has.
TEST(TerminalRestore, ASecondSignalDuringTheRestoreWaitsForIt) {
  PtyRun run(floodProgram);
  const int status = signalsDuringARestore(run, SIGTERM, SIGHUP);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGHUP) << strsignal(WTERMSIG(status));
  expectRestored(run);
}

// The same for a stop (Ctrl-Z from the shell, SIGTSTP): an ending signal while its handler
// waits to give the terminal back waits for it. The pseudo-terminal's process group has no
// shell above it, so the stop itself is dropped and the program takes the terminal again.
TEST(TerminalRestore, AnEndingSignalDuringASuspendWaitsForTheRestore) {
  PtyRun run(floodProgram);
  ASSERT_NO_FATAL_FAILURE(
      test_support::expectEnding(signalsDuringARestore(run, SIGTSTP, SIGTERM), endedBy(SIGTERM)));
  expectRestored(run);
}

// Writes to the terminal until it holds no more: the next write waits. Written without output
// processing, which would refuse a byte while room for its expansion is lacking and so leave
// room for the program's own writes; then the modes are put back as they were.
void fillTheTerminal() {
  termios was{};
  ::tcgetattr(STDOUT_FILENO, &was);
  termios plain = was;
  plain.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(STDOUT_FILENO, TCSANOW, &plain);
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  // The terminal moves what it holds on to its reader's side a little later: it is full once
  // it stays full a while.
  for (int refused = 0; refused < 3;) {
    if (::write(STDOUT_FILENO, "x", 1) == 1) {
      refused = 0;
    } else {
      ++refused;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ::fcntl(STDOUT_FILENO, F_SETFL, flags);
  ::tcsetattr(STDOUT_FILENO, TCSANOW, &was);
}

// A signal while the terminal is being taken over (here the enter sequence's write waits on a
// full terminal, with raw mode already set) gives it back too.
TEST(TerminalRestore, ASignalWhileTheTerminalIsTakenOverGivesItBack) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  test_support::PtySession run(
      [&ready] {
        fillTheTerminal();
        (void)::write(ready[1], "!", 1);
        return runOnTerminalMachine(readyProgram);
      },
      80, 25);
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the enter sequence's write waits
  run.signal(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_NO_FATAL_FAILURE(test_support::expectEnding(run.finish(), endedBy(SIGTERM)));
  test_support::expectGivenBack(run, restoreSequence);
}

TEST(TerminalRestore, RuntimeErrorIsReportedAfterTheRestore) {
  PtyRun run(readyProgram);
  ASSERT_TRUE(run.waitFor("READY"));
  run.send("e");
  ASSERT_NO_FATAL_FAILURE(test_support::expectEnding(run.finish(), exitsWith(2)));
  expectRestored(run);
  const std::size_t report = run.output().find("Runtime error 2: File not found bravik.cfg");
  ASSERT_NE(report, std::string::npos);
  EXPECT_LT(run.output().find(restoreSequence), report);
}

TEST(TerminalRestore, SmallWindowShowsANoticeUntilItFits) {
  PtyRun run(readyProgram, 80, 24);
  ASSERT_TRUE(run.waitFor("at least 80 x 25"));
  EXPECT_TRUE(run.waitFor("It is now 80 x 24."));
  run.send("x");  // typed at the notice: not for the game
  run.resize(100, 30);
  ASSERT_TRUE(run.waitFor("READY"));
  run.resize(100, 31);  // a resize redraws everything
  ASSERT_TRUE(run.waitFor("READY", 2));
  quitAndExpectRestored(run);
}

TEST(TerminalRestore, ContinuingAfterAStopRedrawsInRawMode) {
  PtyRun run(readyProgram);
  ASSERT_TRUE(run.waitFor("READY"));
  run.signal(SIGCONT);
  ASSERT_TRUE(run.waitFor("READY", 2));
  EXPECT_EQ(run.modes().c_lflag & (ICANON | ECHO | ISIG), 0u);
  quitAndExpectRestored(run);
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
    _exit(runOnTerminalMachine([](platform::Machine&) { _exit(99); }));
  }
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
}  // namespace bravik::terminal
