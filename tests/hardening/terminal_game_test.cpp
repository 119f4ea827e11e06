// The whole game on the real machine under a pseudo-terminal: Ctrl-C at every phase (logo,
// gallery, name entry, board, status screen, high scores, credits), ending signals during
// play, a run-time error, a storm of resizes (also below 80x25) and a long paste into a name.
// Each time the terminal is given back as it was. The terminal front end's own tests cover a small program;
// these cover the game's phases.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "flow/flow_fixture.h"
#include "flow/game.h"
#include "flow/texts.h"
#include "game_rig.h"
#include "platform/exit.h"
#include "support/pty_session.h"
#include "terminal/terminal_machine.h"

namespace bravik::hardening {
namespace {

using namespace std::chrono_literals;
using test_support::endedBy;
using test_support::exitsWith;

// What the terminal front end sends when it gives the terminal back.
const std::string restoreSequence = "\x1b[?25h\x1b[?1049l";

// A folder holding the game's files: the picture archive, quiet songs, default settings.
class GameFolder {
 public:
  GameFolder() {
    const std::string archive = flow::testing::fixtureArchive();
    put("Ansi.dat", std::span(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size()));
    const auto module = quietModule();
    for (const char* song : {"dizzy2.amd", "nosober.amd", "tuvlo.amd"}) put(song, module);
    put("bravik.cfg", state::encodeSettings(state::defaultSettings()));
  }
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  void put(const char* name, std::span<const std::uint8_t> bytes) const {
    std::FILE* f = std::fopen((path() / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  scripted::TemporaryFolder folder_;
};

// The whole game on the real machine under a pseudo-terminal, in its own folder. The folder
// comes first, so it outlives the child.
class GameUnderPty : private GameFolder, public test_support::PtySession {
 public:
  explicit GameUnderPty(unsigned short columns = 80, unsigned short rows = 25)
      : PtySession([where = path().string()] { return playIn(where); }, columns, rows) {}

  void expectRestored() const { test_support::expectGivenBack(*this, restoreSequence); }
  void removeFile(const char* name) { std::filesystem::remove(path() / name); }

 private:
  static int playIn(const std::string& where) {
    if (chdir(where.c_str()) != 0) return 99;
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
    return terminal::runOnTerminalMachine([](platform::Machine& m) { flow::playOnMachine(m); });
  }
};

enum class Phase { logo, gallery, nameEntry, board, statusScreen, highScores, credits };

const char* phaseName(Phase p) {
  static const char* const names[] = {"logo",          "gallery",     "name entry", "board",
                                      "status screen", "high scores", "credits"};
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

// Each case: the game is driven to a phase, then given keys or a signal.
using EndingCase = test_support::EndingCase<Phase>;
class TerminalGameEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(TerminalGameEnding, GivesTheTerminalBack) {
  const EndingCase& c = GetParam();
  if (test_support::sanitizerTakesOver(c.signal))
    GTEST_SKIP() << "the address sanitizer takes " << strsignal(c.signal) << " over";
  SCOPED_TRACE(phaseName(c.start));
  GameUnderPty game;
  ASSERT_TRUE(reach(game, c.start)) << game.output().substr(
      game.output().size() > 2000 ? game.output().size() - 2000 : 0);
  ASSERT_NO_FATAL_FAILURE(test_support::endAsTheCaseSays(game, c));
  game.expectRestored();
}

// Ctrl-C at every phase ends with 130; ending signals during play end the game by that signal.
INSTANTIATE_TEST_SUITE_P(
    TerminalGame, TerminalGameEnding,
    ::testing::Values(EndingCase{"CtrlCAtTheLogo", Phase::logo, "\x03", 0, exitsWith(130)},
                      EndingCase{"CtrlCInTheGallery", Phase::gallery, "\x03", 0, exitsWith(130)},
                      EndingCase{"CtrlCAtNameEntry", Phase::nameEntry, "\x03", 0, exitsWith(130)},
                      EndingCase{"CtrlCOnTheBoard", Phase::board, "\x03", 0, exitsWith(130)},
                      EndingCase{"CtrlCOnTheStatusScreen", Phase::statusScreen, "\x03", 0, exitsWith(130)},
                      EndingCase{"CtrlCAtTheHighScores", Phase::highScores, "\x03", 0, exitsWith(130)},
                      EndingCase{"CtrlCInTheCredits", Phase::credits, "\x03", 0, exitsWith(130)},
                      EndingCase{"SigtermDuringPlay", Phase::board, "", SIGTERM, endedBy(SIGTERM)},
                      EndingCase{"SighupDuringPlay", Phase::board, "", SIGHUP, endedBy(SIGHUP)},
                      EndingCase{"SigsegvDuringPlay", Phase::board, "", SIGSEGV, endedBy(SIGSEGV)}),
    test_support::caseName<Phase>);

// From the board: Escape, yes, the high scores skipped, the credits skipped; a normal end.
void quitFromTheBoard(GameUnderPty& game) {
  game.markNow();
  game.send("\x1b");
  ASSERT_TRUE(game.waitFor("Are you sure?"));
  game.send("y");
  ASSERT_TRUE(game.waitFor("#HIGH"));
  game.send("  ");
  ASSERT_NO_FATAL_FAILURE(test_support::expectEnding(game.finish(), exitsWith(0)));
}

TEST(TerminalGame, ARunTimeErrorInTheGalleryGivesTheTerminalBackAndTheStatus) {
  GameUnderPty game;
  ASSERT_TRUE(reach(game, Phase::gallery));
  // The archive goes away while the opening song plays: the next gallery step cannot read it.
  game.removeFile("Ansi.dat");
  game.send("\x1b[B");
  ASSERT_NO_FATAL_FAILURE(test_support::expectEnding(game.finish(), exitsWith(platform::dosError::fileNotFound)));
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
    game.signal(SIGWINCH);
    if (i % 10 == 0) std::this_thread::sleep_for(2ms);
  }
  game.markNow();
  game.resize(40, 10);
  ASSERT_TRUE(game.waitFor("at least 80 x 25"));
  game.markNow();
  game.resize(80, 25);
  // Once large enough the board is drawn again, whole.
  ASSERT_TRUE(game.waitFor(std::string(flow::texts::titleLine.substr(0, 20))));
  ASSERT_NO_FATAL_FAILURE(quitFromTheBoard(game));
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
  ASSERT_NO_FATAL_FAILURE(quitFromTheBoard(game));
  EXPECT_EQ(game.output().find("ZBartholo", boardFrom), std::string::npos) << "only eight characters are taken";
  game.expectRestored();
}

}  // namespace
}  // namespace bravik::hardening
