#pragma once
// One whole game on the scripted machine with the real module slot and player, its files
// reached through a FaultyFiles. The script: four players, a few rounds (a hand-on and the
// status screen among them), Esc confirmed, a key for the credits.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "faulty_files.h"
#include "flow/flow_fixture.h"
#include "flow/game.h"
#include "music_tools/song_module.h"
#include "scripted/machine.h"
#include "state/high_scores.h"
#include "state/settings.h"

namespace bravik::hardening {

inline std::vector<std::uint8_t> quietModule() {
  music::Song song;
  song.title = "quiet";
  song.order = {0};
  song.patterns.resize(1);
  return music::compileSong(song);
}

inline state::HighScoreTable earlierList() {
  state::HighScoreTable table = state::newHighScoreTable();
  table.names[0] = "Old";
  table.scores[0] = 9;
  table.names[1] = "Ugh";
  table.scores[1] = 3;
  return table;
}

class GameRig {
 public:
  GameRig() {
    pc.files.put("Ansi.dat", flow::testing::fixtureArchive());
    const auto module = quietModule();
    for (const char* song : {"dizzy2.amd", "nosober.amd", "tuvlo.amd"})
      pc.files.put(song, std::span<const std::uint8_t>(module));
    const auto settings = state::encodeSettings(state::defaultSettings());
    pc.files.put("bravik.cfg", std::span<const std::uint8_t>(settings));
    previousList = state::encodeHighScores(earlierList());
    pc.files.put("HighScore.Lst", std::span<const std::uint8_t>(previousList));
    pc.clock.setIdleLimit(60'000);
    script();
  }

  scripted::RunResult run() {
    return pc.run([this](platform::Machine&) { flow::playOnMachine(machine); });
  }

  std::optional<std::vector<std::uint8_t>> highScoreFile() const { return pc.files.get("HighScore.Lst"); }
  bool listUnchanged() const {
    const auto now = highScoreFile();
    return now && std::equal(now->begin(), now->end(), previousList.begin(), previousList.end());
  }
  // No file of the folder is a half-written leftover of a replace.
  bool noLeftovers() const {
    for (const auto& entry : std::filesystem::directory_iterator(pc.files.folder()))
      if (entry.path().filename().string().find(".new") != std::string::npos) return false;
    return true;
  }
  int handlersSet() const {
    int n = 0;
    for (const auto& e : pc.events) n += e == "timer handler set";
    return n;
  }

  scripted::ScriptedMachine pc;
  FaultyFiles files{pc.files};
  platform::Machine machine{pc.video,    pc.keyboard, pc.clock, pc.random, files,       pc.standardOutput,
                            pc.programs, pc.serial,   pc.timer, pc.opl2,   pc.questions};
  std::array<std::uint8_t, state::highScoreRecordSize> previousList{};

 private:
  void script() {
    for (const char* name : {"ann", "bob", "cy", "di"}) pc.keyboard.enter().text(name).enter();
    pc.random.draws({0, 35});  // shown number 0; slot 3 starts
    pc.random.draws({0});
    pc.keyboard.up().text(" ");  // tie, right
    pc.random.draws({0});
    pc.keyboard.down().text(" ");  // tie, right
    pc.random.draws({50});
    pc.keyboard.up().text(" ").text("y").text("4");  // third right: handed on to slot 4
    pc.random.draws({0});
    pc.keyboard.up().text(" ");  // wrong: drinks the pot of 4
    pc.random.draws({60});
    pc.keyboard.key(171).text(" ");  // the status screen and back
    pc.keyboard.escape().text("n").escape().text("Y");
    pc.keyboard.pause(10'000).text("x");  // ends the credits
  }
};

}  // namespace bravik::hardening
