// bravik-screenshots DATA_DIR OUT_DIR: plays scripted games on the test machine with the
// shipped Ansi.dat and writes the README's pictures of them as PNG files (make screenshots).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flow/game.h"
#include "platform/watched_keyboard.h"
#include "scripted/machine.h"
#include "state/settings.h"
#include "support/version.h"
#include "window/png_file.h"
#include "window/psf_font.h"

namespace {

using namespace bravik;
using platform::VideoState;

// One picture: the screen while the game looks at the keyboard after `mark` codes of the
// script have been read; the first such look or the last, among screens that pass `wanted`.
struct Shot {
  std::string name;
  std::size_t mark = 0;
  bool last = true;
  std::function<bool(const VideoState&)> wanted = [](const VideoState&) { return true; };
};

bool textMode(const VideoState& v) { return v.mode == platform::modeText; }
bool graphicsMode(const VideoState& v) { return v.mode == platform::modeGraphics; }

// Passes every look at the keyboard on to the script, taking the pictures on the way.
class CameraKeyboard final : public platform::WatchedKeyboard {
 public:
  CameraKeyboard(platform::Keyboard& keys, const VideoState& video, const std::vector<Shot>& shots)
      : WatchedKeyboard(keys,
                        [this](Call call) {
                          look();
                          if (call == Call::read) ++read_;
                        }),
        video_(video),
        shots_(shots) {}
  const std::map<std::string, VideoState>& pictures() const { return pictures_; }

 private:
  void look() {
    for (const Shot& shot : shots_) {
      if (shot.mark != read_ || !shot.wanted(video_)) continue;
      if (!shot.last && pictures_.count(shot.name) != 0) continue;
      pictures_.insert_or_assign(shot.name, video_);
    }
  }
  const VideoState& video_;
  const std::vector<Shot>& shots_;
  std::size_t read_ = 0;
  std::map<std::string, VideoState> pictures_;
};

// A scripted game: the test machine with the shipped pictures, and the pictures to take.
struct Scene {
  Scene(const std::vector<std::uint8_t>& archive) {
    pc.files.put("Ansi.dat", std::span<const std::uint8_t>(archive));
    const auto settings = state::encodeSettings(state::defaultSettings());
    pc.files.put("bravik.cfg", std::span<const std::uint8_t>(settings));
    pc.clock.setIdleLimit(120'000);
  }
  // Names the picture of the screen the player sees when the next scripted key is pressed.
  void shoot(
      const std::string& name, bool last = true,
      std::function<bool(const VideoState&)> wanted = [](const VideoState&) { return true; }) {
    shots.push_back(Shot{name, pc.keyboard.pending(), last, std::move(wanted)});
  }
  void player(const char* name) { pc.keyboard.enter().text(name).enter(); }
  void guess(bool higher, std::uint32_t next) {
    pc.random.draws({next});
    if (higher) pc.keyboard.up();
    else pc.keyboard.down();
    pc.keyboard.text(" ");
  }
  // Esc, "no", Esc, "yes": the high-score list, then the credits until a key.
  void endGame(bool photographed = false) {
    pc.keyboard.escape().text("n").escape().text("Y");
    if (photographed) {
      shoot("highscores", true, textMode);
      shoot("credits", true, graphicsMode);
    }
    pc.keyboard.pause(10'000).text("x");
  }

  std::map<std::string, VideoState> play() {
    CameraKeyboard camera(pc.keyboard, pc.video, shots);
    platform::Machine& m = pc.machine;
    platform::Machine filmed{m.video,    camera,   m.clock, m.random, m.files,    m.standardOutput,
                             m.programs, m.serial, m.timer, m.opl2,   m.questions};
    const scripted::RunResult result = pc.run([&filmed](platform::Machine&) {
      platform::Console console(filmed.video, filmed.keyboard, filmed.clock);
      flow::Game game(filmed, console, std::make_unique<flow::NoMusic>());
      flow::runProgram(game);
    });
    if (result.status != 0)
      throw std::runtime_error("the scripted game ended with status " + std::to_string(result.status));
    return camera.pictures();
  }

  scripted::ScriptedMachine pc;
  std::vector<Shot> shots;
};

std::map<std::string, VideoState> twoPlayerGame(const std::vector<std::uint8_t>& archive) {
  Scene s(archive);
  s.shoot("logo", false);
  s.pc.keyboard.down().down();
  s.shoot("gallery");
  s.player("ann");
  s.player("bob");
  s.player("");  // an empty name: no more players
  s.pc.random.draws({50, 5});
  s.guess(false, 60);
  s.guess(false, 30);
  s.guess(true, 30);
  s.pc.random.draws({10});
  s.pc.keyboard.down().text(" ").text("y");  // a third right guess: hand the turn on
  s.guess(false, 90);
  s.pc.random.draws({20});
  s.shoot("board-2");
  s.pc.keyboard.key(171);  // the menu key: the status screen
  s.shoot("status");
  s.pc.keyboard.text(" ");
  s.endGame(true);
  return s.play();
}

std::map<std::string, VideoState> boardGame(const std::vector<std::uint8_t>& archive,
                                            std::vector<const char*> names, const std::string& picture) {
  Scene s(archive);
  for (const char* name : names) s.player(name);
  if (names.size() < 4) s.player("");
  s.pc.random.draws({20, 25});
  s.guess(false, 10);
  s.guess(true, 10);
  s.guess(false, 98);
  s.guess(true, 40);
  s.pc.random.draws({1});
  s.shoot(picture);
  s.endGame();
  return s.play();
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (bravik::tools::printedVersion("bravik-screenshots", argc, argv)) return 0;
  if (argc != 3) {
    std::cerr << "usage: bravik-screenshots DATA_DIR OUT_DIR\n";
    return 2;
  }
  try {
    std::string why;
    const auto fonts = window::findVgaFonts(platform::CodePage::cp437(), why);
    if (!fonts) throw std::runtime_error(why);
    const auto archive = readFile(std::filesystem::path(argv[1]) / "Ansi.dat");
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    std::map<std::string, VideoState> pictures = twoPlayerGame(archive);
    pictures.merge(boardGame(archive, {"cy", "di", "eve"}, "board-3"));
    pictures.merge(boardGame(archive, {"al", "bea", "cid", "dot"}, "board-4"));
    for (const char* name :
         {"logo", "gallery", "board-2", "board-3", "board-4", "status", "highscores", "credits"}) {
      const auto found = pictures.find(name);
      if (found == pictures.end())
        throw std::runtime_error(std::string("the scripted games never showed ") + name);
      const auto file = out / (std::string(name) + ".png");
      window::writeScreenshot(file, found->second, *fonts);
      std::cout << "wrote " << file.string() << '\n';
    }
  } catch (const std::exception& error) {
    std::cerr << "bravik-screenshots: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
