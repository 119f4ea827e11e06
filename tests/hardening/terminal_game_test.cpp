// The whole game on the real machine under a pseudo-terminal: Ctrl-C at every phase (logo,
// gallery, name entry, board, status screen, high scores, credits), ending signals during
// play, a run-time error, a storm of resizes (also below 80x25) and a long paste into a name.
// Each time the terminal is given back as it was. The terminal front end's own tests cover a small program;
// these cover the game's phases.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "flow/flow_fixture.h"
#include "flow/game.h"
#include "flow/texts.h"
#include "game_rig.h"
#include "platform/exit.h"
#include "platform/posix/real_machine.h"

namespace bravik::hardening {
namespace {

using namespace std::chrono_literals;

// What the terminal front end sends when it gives the terminal back.
const std::string restoreSequence = "\x1b[?25h\x1b[?1049l";

class GameUnderPty {
 public:
  explicit GameUnderPty(unsigned short columns = 80, unsigned short rows = 25) {
    folder_.emplace();
    const auto put = [&](const char* name, std::span<const std::uint8_t> bytes) {
      std::FILE* f = std::fopen((folder_->path() / name).c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    };
    const std::string archive = flow::testing::fixtureArchive();
    put("Ansi.dat", std::span(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size()));
    const auto module = quietModule();
    for (const char* song : {"dizzy2.amd", "nosober.amd", "tuvlo.amd"}) put(song, module);
    const auto settings = state::encodeSettings(state::defaultSettings());
    put("bravik.cfg", settings);

    winsize size{rows, columns, 0, 0};
    int slave = -1;
    openpty(&master_, &slave, nullptr, nullptr, &size);
    tcgetattr(slave, &initial_);
    close(slave);
    close(master_);
    const std::string where = folder_->path().string();
    pid_ = forkpty(&master_, nullptr, &initial_, &size);
    if (pid_ == 0) {
      if (chdir(where.c_str()) != 0) _exit(99);
      setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
      _exit(platform::runOnRealMachine([](platform::Machine& m) { flow::playOnMachine(m); }));
    }
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~GameUnderPty() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(slave_);
    close(master_);
  }

  // Waits until `text` has appeared in the output after the mark.
  bool waitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (output_.find(text, mark_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "waited in vain for \"" << text << "\"; the output ends:\n" << escapedTail();
        return false;
      }
      drain(20);
    }
    return true;
  }
  // Waits until the character has appeared `count` times after the mark.
  bool waitForCount(char c, long count) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::count(output_.begin() + static_cast<std::ptrdiff_t>(mark_), output_.end(), c) < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      drain(20);
    }
    return true;
  }
  // Later waits look only at what comes after now.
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
  int finish() {
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "the game did not end";
        return -1;
      }
      drain(2);
    }
    reaped_ = true;
    drain(0);
    return status;
  }
  void expectRestored() const {
    termios now{};
    tcgetattr(slave_, &now);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), initial_.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_EQ(now.c_iflag & (ICRNL | IXON), initial_.c_iflag & (ICRNL | IXON));
    EXPECT_EQ(now.c_oflag & OPOST, initial_.c_oflag & OPOST);
    EXPECT_NE(output_.rfind(restoreSequence), std::string::npos) << "screen and cursor not given back";
  }
  pid_t pid() const { return pid_; }
  void removeFile(const char* name) { std::filesystem::remove(folder_->path() / name); }
  const std::string& output() const { return output_; }
  std::optional<std::vector<std::uint8_t>> file(const char* name) const {
    std::FILE* f = std::fopen((folder_->path() / name).c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    return bytes;
  }

 private:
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

  std::optional<platform::TemporaryFolder> folder_;
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  bool reaped_ = false;
  termios initial_{};
  std::string output_;
  std::size_t mark_ = 0;
};

enum class Phase { logo, gallery, nameEntry, board, statusScreen, highScores, credits };

const char* phaseName(Phase p) {
  static const char* const names[] = {"logo", "gallery", "name entry", "board", "status screen", "high scores", "credits"};
  return names[static_cast<int>(p)];
}

// Drives the game to the phase and waits until it shows.
bool reach(GameUnderPty& game, Phase phase) {
  if (!game.waitFor("#LOGO")) return false;
  if (phase == Phase::logo) return true;
  game.send(" ");  // ends the logo's wait
  if (!game.waitFor("Press arrowkeys")) return false;
  if (phase == Phase::gallery) return true;
  game.markNow();
  game.send("\r");
  game.send("z");  // the start of the first name, echoed as it is typed (a frame a key)
  if (!game.waitFor("z")) return false;
  if (phase == Phase::nameEntry) return true;
  // The rest of the registration at once: the keys queue up in order (the board's diff frames
  // would not show a gallery line that did not change).
  game.send("\r\rbob\r\r\r");  // no third player
  if (!game.waitFor(std::string(flow::texts::titleLine.substr(0, 20)))) return false;
  if (phase == Phase::board) return true;
  if (phase == Phase::statusScreen) {
    game.markNow();
    game.send("\xc2\xbd");  // the menu key, as typed on a terminal
    return game.waitFor(" hours - ");
  }
  game.markNow();
  game.send("\x1b");
  if (!game.waitFor("Are you sure?")) return false;
  game.markNow();
  game.send("y");
  if (!game.waitFor("#HIGH")) return false;
  if (phase == Phase::highScores) return true;
  // The list stays for its 3 s (a key would end it and the credits at once); the credits are
  // drawn in mode 13h, a glyph every other column.
  return game.waitFor("T h a n k s");
}

TEST(TerminalGame, CtrlCAtEveryPhaseEndsWith130AndGivesTheTerminalBack) {
  for (Phase phase : {Phase::logo, Phase::gallery, Phase::nameEntry, Phase::board, Phase::statusScreen,
                      Phase::highScores, Phase::credits}) {
    SCOPED_TRACE(phaseName(phase));
    GameUnderPty game;
    ASSERT_TRUE(reach(game, phase)) << game.output().substr(game.output().size() > 2000 ? game.output().size() - 2000 : 0);
    game.send("\x03");
    const int status = game.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    game.expectRestored();
  }
}

TEST(TerminalGame, EndingSignalsDuringPlayGiveTheTerminalBack) {
  std::vector<int> signals{SIGTERM, SIGHUP};
#if !defined(__SANITIZE_ADDRESS__)
  signals.push_back(SIGSEGV);  // the address sanitizer takes SIGSEGV over
#endif
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    GameUnderPty game;
    ASSERT_TRUE(reach(game, Phase::board));
    kill(game.pid(), signal);
    const int status = game.finish();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    game.expectRestored();
  }
}

TEST(TerminalGame, ARunTimeErrorInTheGalleryGivesTheTerminalBackAndTheStatus) {
  GameUnderPty game;
  ASSERT_TRUE(reach(game, Phase::gallery));
  // The archive goes away while the opening song plays: the next gallery step cannot read it.
  game.removeFile("Ansi.dat");
  game.send("\x1b[B");
  const int status = game.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), platform::dosError::fileNotFound);
  const auto restored = game.output().rfind(restoreSequence);
  const auto report = game.output().find("Runtime error 2");
  EXPECT_NE(report, std::string::npos);
  EXPECT_GT(report, restored) << "the report comes after the terminal is given back";
  game.expectRestored();
}

TEST(TerminalGame, AResizeStormAndATooSmallWindowNeverBreakTheGame) {
  GameUnderPty game;
  ASSERT_TRUE(reach(game, Phase::board));
  for (int i = 0; i < 60; ++i) {
    const auto columns = static_cast<unsigned short>(20 + (i * 37) % 140);
    const auto rows = static_cast<unsigned short>(5 + (i * 13) % 50);
    game.resize(columns, rows);
    kill(game.pid(), SIGWINCH);
    if (i % 10 == 0) std::this_thread::sleep_for(2ms);
  }
  game.markNow();
  game.resize(40, 10);
  ASSERT_TRUE(game.waitFor("at least 80 x 25"));
  game.markNow();
  game.resize(80, 25);
  // Once large enough the board is drawn again, whole.
  ASSERT_TRUE(game.waitFor(std::string(flow::texts::titleLine.substr(0, 20))));
  game.markNow();
  game.send("\x1b");
  ASSERT_TRUE(game.waitFor("Are you sure?"));
  game.send("y");
  ASSERT_TRUE(game.waitFor("#HIGH"));
  game.send("  ");
  const int status = game.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  game.expectRestored();
}

// The keyboard buffer holds 15 keys, as the PC's did: what a paste sends beyond them is
// dropped, its Enter too, so the player presses Enter once the name shows.
TEST(TerminalGame, APastedLongNameKeepsEightCharacters) {
  GameUnderPty game;
  ASSERT_TRUE(reach(game, Phase::nameEntry));
  game.markNow();
  game.send("Bartholomew-the-Great, Esquire, of the Long Name");
  // The echo of the fifteen keys taken ("Bartholomew-the": two e's, a letter no frame's
  // control sequences hold), then a moment for the last frame.
  ASSERT_TRUE(game.waitForCount('e', 2));
  std::this_thread::sleep_for(50ms);
  game.markNow();
  game.send("\r");
  game.send("\rbob\r\r\r");
  ASSERT_TRUE(game.waitFor("ZBarthol"));
  const std::size_t boardFrom = game.output().size() - 8;
  game.markNow();
  game.send("\x1b");
  ASSERT_TRUE(game.waitFor("Are you sure?"));
  game.send("y");
  ASSERT_TRUE(game.waitFor("#HIGH"));
  game.send("  ");
  const int status = game.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(game.output().find("ZBartholo", boardFrom), std::string::npos) << "only eight characters are taken";
  game.expectRestored();
}

}  // namespace
}  // namespace bravik::hardening
