// A child process under a pseudo-terminal, for the tests that run the real machine: start it,
// read its output until a text shows, type at it, signal it, wait for its ending, and read the
// terminal's modes afterwards.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace bravik::test_support {

// The modes a new pseudo-terminal starts with: line editing, echo, signals.
inline termios cookedModes() {
  int master = -1;
  int slave = -1;
  termios modes{};
  openpty(&master, &slave, nullptr, nullptr, nullptr);
  tcgetattr(slave, &modes);
  close(slave);
  close(master);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  return modes;
}

class PtySession {
 public:
  // Forks; the child runs `child` on a new terminal in cooked modes and exits with its result.
  PtySession(const std::function<int()>& child, unsigned short columns, unsigned short rows) {
    winsize size{rows, columns, 0, 0};
    initial_ = cookedModes();
    pid_ = forkpty(&master_, nullptr, &initial_, &size);
    if (pid_ == 0) _exit(child());
    // Holding the slave open keeps its modes readable after the child has gone.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PtySession() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(slave_);
    close(master_);
  }
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads the child's output until `text` has appeared `count` times after the mark.
  bool waitFor(const std::string& text, int count = 1) {
    return readUntil([&] { return occurrences(text) >= count; }, "\"" + text + "\"");
  }
  // Reads until the character has appeared `count` times after the mark.
  bool waitForCount(char c, long count) {
    return readUntil(
        [&] {
          return std::count(output_.begin() + static_cast<std::ptrdiff_t>(mark_), output_.end(), c) >= count;
        },
        std::to_string(count) + " x '" + std::string(1, c) + "'");
  }
  // Later waits look only at what comes after now.
  void markNow() {
    drain(0);
    mark_ = output_.size();
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void resize(unsigned short columns, unsigned short rows) {
    winsize size{rows, columns, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void signal(int number) { kill(pid_, number); }
  // Waits for the child to end; its wait status.
  int finish() {
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "the child did not end";
        return -1;
      }
      drain(2);
    }
    reaped_ = true;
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
  // The end of the output with control bytes made visible, for failure messages.
  std::string escapedTail() const {
    std::string out;
    for (std::size_t i = output_.size() > 1500 ? output_.size() - 1500 : 0; i < output_.size(); ++i) {
      const auto c = static_cast<unsigned char>(output_[i]);
      if (c == 0x1b) out += "\\e";
      else if (c < 0x20) out += "^" + std::string(1, static_cast<char>(c + 64));
      else out += static_cast<char>(c);
    }
    return out;
  }

 private:
  bool readUntil(const std::function<bool()>& done, const std::string& what) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "waited in vain for " << what << "; the output ends:\n" << escapedTail();
        return false;
      }
      drain(20);
    }
    return true;
  }
  int occurrences(const std::string& text) const {
    int n = 0;
    for (std::size_t at = output_.find(text, mark_); at != std::string::npos; at = output_.find(text, at + 1)) ++n;
    return n;
  }
  void drain(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    while (poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN)) {
      char buffer[16384];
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
  std::size_t mark_ = 0;
};

// The terminal's modes are as they were before the child ran, and the output holds the
// sequence that gives the screen back.
inline void expectGivenBack(const PtySession& session, const std::string& restoreSequence) {
  const termios now = session.modes();
  const termios& was = session.initial();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), was.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_EQ(now.c_iflag & (ICRNL | IXON), was.c_iflag & (ICRNL | IXON));
  EXPECT_EQ(now.c_oflag & OPOST, was.c_oflag & OPOST);
  EXPECT_NE(session.output().find(restoreSequence), std::string::npos)
      << "screen, colours and cursor not given back";
}

// How a child ends: it exits with a status, or a signal ends it.
struct Ending {
  bool bySignal = false;
  int value = 0;
};
inline Ending exitsWith(int status) { return {false, status}; }
inline Ending endedBy(int signal) { return {true, signal}; }

inline void expectEnding(int status, Ending ending) {
  if (ending.bySignal) {
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(ending.value);
    EXPECT_EQ(WTERMSIG(status), ending.value);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ending.value);
  }
}

// One way to end a run, for a table of cases: where it starts (`start`: a program, a phase),
// the keys typed there or the signal sent (when not 0), and the ending looked for.
template <class Start>
struct EndingCase {
  const char* name;
  Start start;
  std::string keys;
  int signal;
  Ending ending;
};
template <class Start>
std::string caseName(const ::testing::TestParamInfo<EndingCase<Start>>& info) {
  return info.param.name;
}
template <class Start>
void PrintTo(const EndingCase<Start>& c, std::ostream* os) {
  *os << c.name;
}

// Types the case's keys or sends its signal, and checks how the child ends.
template <class Start>
void endAsTheCaseSays(PtySession& session, const EndingCase<Start>& c) {
  if (c.signal != 0) session.signal(c.signal);
  else session.send(c.keys);
  ASSERT_NO_FATAL_FAILURE(expectEnding(session.finish(), c.ending));
}

// The address sanitizer takes SIGSEGV and SIGBUS over, so they cannot be tested under it.
inline bool sanitizerTakesOver(int signal) {
#if defined(__SANITIZE_ADDRESS__)
  return signal == SIGSEGV || signal == SIGBUS;
#else
  (void)signal;
  return false;
#endif
}

}  // namespace bravik::test_support
