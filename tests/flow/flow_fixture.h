#pragma once
// A game on the scripted machine with a recorded music control and a tiny Ansi.dat whose
// pictures each clear the screen and write their own name at the top left ("#P1", "#HIGH"...).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flow/game.h"
#include "scripted/machine.h"
#include "state/play_clock.h"

namespace bravik::flow::testing {

// Records every music operation as a short string: "load dizzy2.amd", "start dizzy2.amd",
// "stop", "release", "end". Files named in `present` load; every other name fails to open.
class RecordingMusic : public MusicControl {
 public:
  RecordingMusic(std::vector<std::string>& log, std::set<std::string> present,
                 std::function<void(const std::string&)> onEvent)
      : log_(log), present_(std::move(present)), onEvent_(std::move(onEvent)) {}
  void loadModule(music::ModuleSlot& slot) override {
    slot.loaded = present_.count(slot.fileName) ? 1 : 0;
    record("load " + slot.fileName);
  }
  void releaseModule(music::ModuleSlot& slot) override {
    slot.loaded = 0;
    record("release");
  }
  void startPlayer(music::ModuleSlot& slot) override { record("start " + slot.fileName); }
  void stopPlayer() override { record("stop"); }
  void endMusic(std::uint8_t musicOn, music::ModuleSlot& slot) override {
    record("end");
    if (musicOn == 1) {
      stopPlayer();
      releaseModule(slot);
    }
  }

 private:
  void record(const std::string& event) {
    log_.push_back(event);
    if (onEvent_) onEvent_(event);
  }
  std::vector<std::string>& log_;
  std::set<std::string> present_;
  std::function<void(const std::string&)> onEvent_;
};

// One Ansi.dat record: the length field (three digits and a blank below 1000), the name length,
// the name and the data.
inline std::string archiveRecord(const std::string& name, const std::string& data) {
  char field[8];
  std::snprintf(field, sizeof field, data.size() < 1000 ? "%03zu " : "%04zu", data.size());
  return std::string(field) + static_cast<char>(name.size()) + name + data;
}

inline std::string fixtureArchive() {
  std::string archive;
  for (const char* name :
       {"LOGO", "P1", "P2", "P3", "P4", "HACKER", "MANIAC", "PIRATE", "ORGAN", "SNORP", "DRUG", "HIGH"})
    archive += archiveRecord(name, std::string("\x1b[2J#") + name);
  return archive;
}

// One machine with one game on it.
class Rig {
 public:
  Rig() {
    pc.files.put("Ansi.dat", fixtureArchive());
    pc.clock.setIdleLimit(60'000);
  }

  // A fresh game on the machine; songs in `present` load.
  Game& newGame(std::set<std::string> present = {"dizzy2.amd", "nosober.amd", "tuvlo.amd"}) {
    game = std::make_unique<Game>(
        pc.machine, console,
        std::make_unique<RecordingMusic>(music, std::move(present), [this](const std::string& e) {
          if (onMusic) onMusic(e);
        }));
    return *game;
  }

  scripted::RunResult runWholeProgram() {
    if (!game) newGame();
    return pc.run([this](platform::Machine&) { runProgram(*game); });
  }

  // Runs an operation until the script runs out, leaving the screen as the program had it
  // while it waited for the next key.
  void runUntilKeysRunOut(const std::function<void()>& operation) {
    EXPECT_THROW(operation(), scripted::ScriptExhausted);
  }

  void writeSettings(const state::Settings& s) {
    const auto record = state::encodeSettings(s);
    pc.files.put("bravik.cfg", std::span<const std::uint8_t>(record));
  }

  // Registers players by name (empty names end the registration), Enter at each first picture.
  void typeNames(std::initializer_list<const char*> names) {
    for (const char* n : names) pc.keyboard.enter().text(n).enter();
  }

  std::string row(int r) const { return pc.text(1, r, 80); }

  // A game of players already registered, as the game start leaves it: counters reset, names
  // capitalised, the clock armed at the scripted time of day.
  Game& gameInPlay(std::initializer_list<const char*> names, const char* turnName, int shownNumber) {
    Game& g = game ? *game : newGame();
    g.settings = state::defaultSettings();
    int n = 0;
    for (const char* name : names) g.state.slot(++n).name = name;
    g.state.playerCount = static_cast<std::uint8_t>(n);
    state::resetCounters(g.state);
    g.state.turnName = turnName;
    g.state.shownNumber = static_cast<std::uint8_t>(shownNumber);
    state::startClock(g.state.clock, pc.clock);
    g.state.clock.clockState = 1;
    return g;
  }

  scripted::ScriptedMachine pc;
  platform::Console console{pc.video, pc.keyboard, pc.clock};
  std::vector<std::string> music;
  std::function<void(const std::string&)> onMusic;
  std::unique_ptr<Game> game;
};

class FlowTest : public ::testing::Test, public Rig {};

}  // namespace bravik::flow::testing
