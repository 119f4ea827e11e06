// The bravik program's entry: options, the choice of front end and the fall-back to the
// terminal. Runs that would take over a terminal run in a child process without one.
#include "launcher/front_end.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "launcher/window_start.h"
#include "support/pty_session.h"

#if BRAVIK_HAVE_WINDOW
#include <SDL.h>

#include "window/window_fixture.h"
#endif

namespace bravik::launcher {
namespace {

int run(std::vector<const char*> arguments, const std::function<void(platform::Machine&)>& program) {
  arguments.insert(arguments.begin(), "bravik");
  return runFrontEnd(static_cast<int>(arguments.size()), arguments.data(), program);
}

struct ChildResult {
  int status = -1;
  std::string errors;
};

// Runs `body` in a child whose standard input and output are /dev/null (no terminal) and
// whose standard error is kept.
ChildResult inChild(const std::function<int()>& body) {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(pipeFds[1], 2);
    _exit(body());
  }
  close(pipeFds[1]);
  ChildResult result;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    result.errors.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// No display of any kind: the session names none, nor SDL's driver.
void forgetTheDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) ::unsetenv(name);
}

struct OptionCase {
  std::vector<const char*> arguments;
  int status;
  std::vector<std::string> said;  // parts of what is printed, on either stream
};

// The documented command line in this build, run without a terminal and without a display:
// the game never starts, because it would need a terminal.
TEST(FrontEnd, TheOptionsOfThisBuild) {
  const std::string noWindow = windowBuilt() ? "no display" : "this build has no window";
  const std::vector<OptionCase> cases{
      {{"--help"}, 0, {"Usage: bravik", "--window", "--codepage"}},
      {{"--version"}, 0, {"bravik 4.2"}},
      {{"--bogus"}, 2, {"unknown option --bogus", "Try 'bravik --help'"}},
      {{"extra"}, 2, {"unknown option extra"}},
      {{"--codepage", "850"}, 2, {"--codepage takes 437 or 865, not '850'"}},
      {{"--codepage", "\x1b]52;c;QQ==\x07"}, 2, {"not '\\x1B]52;c;QQ==\\x07'"}},
      {{"\x1b[2J"}, 2, {"unknown option \\x1B[2J"}},
      {{"--window"}, 1, {noWindow, "playing in the terminal instead", "must be a terminal"}},
      {{"--terminal"}, 1, {"must be a terminal"}},
      {{}, 1, {"bravik: standard input and output must be a terminal"}},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "no options" : c.arguments.front());
    const ChildResult r = inChild([&c] {
      forgetTheDisplay();
      dup2(2, 1);  // stdout too, into the pipe
      const int status = run(c.arguments, [](platform::Machine&) { _exit(99); });
      std::cout.flush();  // the child ends with _exit
      return status;
    });
    EXPECT_EQ(r.status, c.status) << r.errors;
    for (const std::string& part : c.said)
      EXPECT_NE(r.errors.find(part), std::string::npos) << part << " in\n" << r.errors;
    EXPECT_EQ(r.errors.find('\x1b'), std::string::npos) << "an argument is echoed as text";
  }
}

TEST(FrontEnd, WithoutTerminalAndDisplayTheWindowIsNeverOpened) {
  // Nothing to play on: the message and status 1, and no window (no headless driver) tried.
  const ChildResult r = inChild([] {
    forgetTheDisplay();
    return run({}, [](platform::Machine&) { _exit(99); });
  });
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_EQ(r.errors, "bravik: standard input and output must be a terminal\n");
}

// Started where nobody sees it (from cron, say), the game says so before it makes or fills a
// game folder.
TEST(FrontEnd, WithoutATerminalNoGameFolderIsMade) {
  const auto folder = std::filesystem::temp_directory_path() / ("bravik-never-made-" + std::to_string(::getpid()));
  const ChildResult r = inChild([&folder] {
    forgetTheDisplay();
    return run({"--folder", folder.c_str()}, [](platform::Machine&) { _exit(99); });
  });
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_EQ(r.errors, "bravik: standard input and output must be a terminal\n");
  EXPECT_FALSE(std::filesystem::exists(folder));
  std::filesystem::remove_all(folder);
}

// The folder comes from the command line or the environment: its name is shown as text.
TEST(FrontEnd, AFolderThatCannotBeMadeIsNamedAsText) {
  const auto blocker = std::filesystem::temp_directory_path() / ("bravik-blocker-" + std::to_string(::getpid()));
  { std::ofstream(blocker) << "a file, not a folder"; }
  const std::string folder = (blocker / "\x1b]52;c;QQ==\x07").string();
  test_support::PtySession session(
      [&folder] {
        return run({"--folder", folder.c_str()}, [](platform::Machine&) { _exit(99); });
      },
      80, 25);
  const int status = session.finish();
  std::filesystem::remove(blocker);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << session.escapedTail();
  EXPECT_NE(session.output().find("cannot play in " + blocker.string() + "/\\x1B]52;c;QQ==\\x07: "),
            std::string::npos)
      << session.escapedTail();
  EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << session.escapedTail();
}

TEST(FrontEnd, HelpVersionAndMistakesNeverStartTheGame) {
  bool started = false;
  const auto game = [&started](platform::Machine&) { started = true; };
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run({"--version"}, game), 0);
  EXPECT_EQ(run({"--help"}, game), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("bravik 4.2"), std::string::npos);
  EXPECT_NE(out.find("--window"), std::string::npos);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--colour"}, game), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("unknown option --colour"), std::string::npos);
  EXPECT_FALSE(started);
}

#if BRAVIK_HAVE_WINDOW
TEST(FrontEnd, WithoutFontsTheWindowGivesWayToTheTerminal) {
  const ChildResult r = inChild([] {
    ::setenv("BRAVIK_FONT_DIR", "/nonexistent/fonts", 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return run({"--window"}, [](platform::Machine&) { _exit(99); });
  });
  EXPECT_EQ(r.status, 1) << r.errors;  // and the terminal then finds no terminal
  EXPECT_NE(r.errors.find("no VGA console font"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("playing in the terminal instead"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("must be a terminal"), std::string::npos) << r.errors;
}

TEST(FrontEnd, WithoutATerminalTheGameOpensTheWindowAndClosingItEndsWith130) {
  std::string why;
  if (!window::findVgaFonts(platform::CodePage::cp437(), why))
    GTEST_SKIP() << "console fonts not installed: " << why;
  const auto shot =
      std::filesystem::temp_directory_path() / ("bravik-front-" + std::to_string(::getpid()) + ".png");
  const ChildResult r = inChild([&shot] {
    window::testing::useOffscreenVideo();
    return run({"--screenshot", shot.c_str()}, [](platform::Machine& m) {
      m.video.putCell(1, 1, 'A', 0x1E);
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);  // as if the window were closed
      (void)m.keyboard.readKey();
      _exit(98);  // never reached
    });
  });
  EXPECT_EQ(r.status, 130) << r.errors;
  EXPECT_TRUE(std::filesystem::exists(shot)) << "the screen at the key wait";
  std::filesystem::remove(shot);
}
#else
// On a terminal: without one the game stops sooner, saying that it needs one.
TEST(FrontEnd, WithoutTheWindowScreenshotsAreRefused) {
  test_support::PtySession session(
      [] {
        return run({"--screenshot", "x.png"}, [](platform::Machine&) { _exit(99); });
      },
      80, 25);
  const int status = session.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << session.escapedTail();
  EXPECT_NE(session.output().find("this build has no window"), std::string::npos) << session.escapedTail();
}
#endif

}  // namespace
}  // namespace bravik::launcher
