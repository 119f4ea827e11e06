// A whole scripted game shown in the terminal and in the window: both front ends see the same
// cell screen at every step, and presenting it never changes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include "flow/game.h"
#include "platform/watched_keyboard.h"
#include "scripted/machine.h"
#include "state/settings.h"
#include "terminal/renderer.h"
#include "window/screenshot_keyboard.h"
#include "window/session.h"
#include "window_fixture.h"

namespace bravik::window {
namespace {

// Presents the screen each time the game looks at the keyboard, as a front end does, and
// keeps the screen it presented.
class PresentingKeyboard final : public platform::WatchedKeyboard {
 public:
  PresentingKeyboard(platform::Keyboard& keys, platform::VideoState& video, std::function<void()> present)
      : platform::WatchedKeyboard(keys, [this](Call) { look(); }), video_(video), present_(std::move(present)) {}
  std::vector<platform::VideoState> screens;

 private:
  void look() {
    const platform::VideoState before = video_;
    present_();
    EXPECT_TRUE(sameScreen(before, video_)) << "presenting changed the screen at step " << screens.size();
    EXPECT_FALSE(video_.dirty);
    screens.push_back(video_);
  }
  platform::VideoState& video_;
  std::function<void()> present_;
};

// The shipped Ansi.dat where the build made one, else pictures that each clear the screen and
// write their name in blinking colours.
std::vector<std::uint8_t> archive() {
  if (const char* data = std::getenv("BRAVIK_DATA")) {
    std::ifstream in(std::filesystem::path(data) / "Ansi.dat", std::ios::binary);
    if (in) return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string bytes;
  for (const char* name :
       {"LOGO", "P1", "P2", "P3", "P4", "HACKER", "MANIAC", "PIRATE", "ORGAN", "SNORP", "DRUG", "HIGH"}) {
    const std::string data = std::string("\x1b[2J\x1b[5;33;44m#") + name;
    char field[8];
    std::snprintf(field, sizeof field, "%03zu ", data.size());
    bytes += std::string(field) + static_cast<char>(std::string(name).size()) + name + data;
  }
  return {bytes.begin(), bytes.end()};
}

// Two players from the logo to the credits, with the status screen on the way.
std::vector<platform::VideoState> playScriptedGame(
    const std::function<std::function<void()>(platform::VideoState&)>& presenter) {
  scripted::ScriptedMachine pc;
  const auto ansi = archive();
  pc.files.put("Ansi.dat", std::span<const std::uint8_t>(ansi));
  const auto settings = state::encodeSettings(state::defaultSettings());
  pc.files.put("bravik.cfg", std::span<const std::uint8_t>(settings));
  pc.clock.setIdleLimit(120'000);
  pc.keyboard.down().enter().text("ann").enter().enter().text("bob").enter().enter().enter();
  pc.random.draws({50, 5, 60});
  pc.keyboard.down().text(" ");
  pc.random.draws({30});
  pc.keyboard.up().text(" ");
  pc.random.draws({20});
  pc.keyboard.key(171).text(" ");
  pc.keyboard.escape().text("n").escape().text("Y").pause(5000).text("x");
  PresentingKeyboard keyboard(pc.keyboard, pc.video, presenter(pc.video));
  platform::Machine& m = pc.machine;
  platform::Machine shown{m.video,    keyboard, m.clock, m.random, m.files,    m.standardOutput,
                          m.programs, m.serial, m.timer, m.opl2,   m.questions};
  const scripted::RunResult result = pc.run([&shown](platform::Machine&) {
    platform::Console console(shown.video, shown.keyboard, shown.clock);
    flow::Game game(shown, console, std::make_unique<flow::NoMusic>());
    flow::runProgram(game);
  });
  EXPECT_EQ(result.status, 0) << result.report;
  return keyboard.screens;
}

TEST(SameScreen, AScriptedGameShowsTheSameCellsInTheTerminalAndInTheWindow) {
  testing::useOffscreenVideo();
  std::string terminalBytes;
  terminal::TerminalRenderer terminal(terminal::ColourDepth::trueColour);
  const auto inTerminal = playScriptedGame([&](platform::VideoState& video) {
    return [&terminal, &terminalBytes, &video] {
      terminal.render(video, true, terminalBytes);
      video.dirty = false;
    };
  });
  std::optional<WindowSession> window;
  std::string whyNoWindow;
  const auto inWindow = playScriptedGame([&](platform::VideoState& video) {
    try {
      window.emplace(video, testing::testFonts(), WindowOptions{});
    } catch (const WindowError& error) {
      whyNoWindow = error.what();
    }
    return [&window, &video] {
      if (window) window->flush();
      else video.dirty = false;
    };
  });
  if (!window) GTEST_SKIP() << whyNoWindow;
  ASSERT_GT(inTerminal.size(), 20u);
  ASSERT_EQ(inTerminal.size(), inWindow.size());
  bool sawGraphics = false;
  for (std::size_t i = 0; i < inTerminal.size(); ++i) {
    EXPECT_TRUE(sameScreen(inTerminal[i], inWindow[i])) << "step " << i;
    sawGraphics = sawGraphics || inWindow[i].mode == platform::modeGraphics;
  }
  EXPECT_TRUE(sawGraphics) << "the credits were shown";
  EXPECT_FALSE(terminalBytes.empty());
}

}  // namespace
}  // namespace bravik::window
