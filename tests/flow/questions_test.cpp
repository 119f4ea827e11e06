// What the game says it asks at each wait for a key, and that it waits the way it says: every
// key call of a whole game is checked against the question in force.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "flow_fixture.h"

namespace bravik::flow::testing {
namespace {

enum class Call { read, test, wait };

// One question as the game handed it (none for calls before the first), with the key calls
// made under it and the codes they read.
struct Wait {
  std::optional<platform::Question> question;
  std::vector<Call> calls;
  std::vector<std::uint8_t> codesRead;
};

// A whole program on the scripted machine, every key call recorded under the question last
// handed.
class WatchedGame : public platform::Keyboard {
 public:
  WatchedGame() {
    pc.files.put("Ansi.dat", fixtureArchive());
    pc.clock.setIdleLimit(60'000);
  }

  std::vector<Wait> run() {
    platform::Machine m{pc.video,    *this,     pc.clock, pc.random, pc.files,    pc.standardOutput,
                        pc.programs, pc.serial, pc.timer, pc.opl2,   pc.questions};
    platform::Console console(m.video, m.keyboard, m.clock);
    Game game(m, console, std::make_unique<NoMusic>());
    result = pc.run([&](platform::Machine&) { runProgram(game); });
    turnName = game.state.turnName;
    return waits_;
  }

  std::uint8_t readKey() override {
    note(Call::read);
    const std::uint8_t code = pc.keyboard.readKey();
    waits_.back().codesRead.push_back(code);
    return code;
  }
  bool keyPressed() override {
    note(Call::test);
    return pc.keyboard.keyPressed();
  }
  bool waitForKey(std::uint32_t milliseconds) override {
    note(Call::wait);
    return pc.keyboard.waitForKey(milliseconds);
  }

  scripted::ScriptedMachine pc;
  scripted::RunResult result;
  std::string turnName;

 private:
  void note(Call call) {
    if (waits_.empty() || pc.questions.asked.size() != asked_) {
      asked_ = pc.questions.asked.size();
      waits_.push_back({});
      if (asked_ != 0) waits_.back().question = pc.questions.asked.back();
    }
    waits_.back().calls.push_back(call);
  }

  std::size_t asked_ = 0;
  std::vector<Wait> waits_;
};

// The wait behaves as its question says: a looked-at key is never read; a taken one is read,
// the wait ends on the first code that answers, and only the name lets a code of `keys` pass
// (the scan code after an extended key's 0).
void expectWaitAsAsked(const Wait& wait, const std::string& what) {
  ASSERT_TRUE(wait.question) << what;
  const platform::Question& question = *wait.question;
  const bool looks = question.wait == platform::Wait::looks;
  for (const Call call : wait.calls) EXPECT_EQ(call == Call::read, !looks) << what;
  if (looks) return;
  ASSERT_FALSE(wait.codesRead.empty()) << what;
  EXPECT_TRUE(question.keys.contains(wait.codesRead.back())) << what;
  if (question.extended == platform::Extended::dropped) {
    EXPECT_EQ(wait.codesRead.back(), 13) << what;
    return;
  }
  for (std::size_t i = 0; i + 1 < wait.codesRead.size(); ++i)
    EXPECT_FALSE(question.keys.contains(wait.codesRead[i])) << what << ": code " << int(wait.codesRead[i]);
}

std::string described(const Wait& wait) {
  return wait.question ? scripted::describe(*wait.question) : "a wait before any question";
}

std::vector<std::string> described(const std::vector<Wait>& waits) {
  std::vector<std::string> lines;
  for (const Wait& w : waits) lines.push_back(described(w));
  return lines;
}

TEST(Questions, AWholeGameSaysWhatItAsksAtEveryWait) {
  WatchedGame g;
  g.pc.programs.ansiAnswer = 0;                  // no driver: ANSI.COM is loaded; no bravik.cfg: the defaults
  g.pc.keyboard.down().text("xP").up().enter();  // the gallery: next, ignored, next, previous, take
  g.pc.keyboard.text("anx").key(8).up().text("n").enter();  // the name drops the arrow: "ann"
  for (const char* name : {"bob", "cy", "di"}) g.pc.keyboard.enter().text(name).enter();
  // Slot 1 drawn first, so the rotation starts with slot 4, Di.
  g.pc.random.draws({50, 5, 60, 30, 70, 40, 10});
  g.pc.keyboard.key(171).text(" ");          // the status screen and back
  g.pc.keyboard.down().text(" ");            // 50 >= 60: wrong
  g.pc.keyboard.down().up();                 // 60 >= 30: right; the Up goes on with its 0...
  g.pc.keyboard.text(" ");                   // ...and its 72 guesses higher: 30 <= 70, right
  g.pc.keyboard.down().text(" ").text("y");  // 70 >= 40: the third right guess, passed on
  g.pc.keyboard.text("42");                  // not the holder's own digit: Bob, slot 2
  g.pc.keyboard.escape().text("xn").escape().text("Y");
  g.pc.keyboard.pause(5000).text("x");  // the high scores end by themselves

  const std::vector<Wait> waits = g.run();
  ASSERT_EQ(g.result.status, 0) << g.result.report;
  EXPECT_EQ(g.turnName, "Bob");

  const std::string gallery = ": 13 72 80", name = ": 8 13 32-255, extended dropped";
  const std::string look = "any key, looks: all", guess4 = "guess slot 4 menu 171: 27 72 80 171";
  const std::string guess2 = "guess slot 2 menu 171: 27 72 80 171";
  const std::vector<std::string> expected{
      look,                        // "ANSI.COM Loaded .... Please wait!"
      look,                        // "Can't find bravik.cfg, using default settings"
      look,                        // the logo: the Down waiting is left for the gallery
      "gallery slot 1" + gallery,  // Down: 0 ignored, then 80
      "gallery slot 1" + gallery,  // x ignored, P
      "gallery slot 1" + gallery,  // Up
      "gallery slot 1" + gallery,  // Enter
      "name slot 1" + name,
      "gallery slot 2" + gallery,
      "name slot 2" + name,
      "gallery slot 3" + gallery,
      "name slot 3" + name,
      "gallery slot 4" + gallery,
      "name slot 4" + name,
      guess4,                        // the menu key
      "any key slot 4, looks: all",  // the status screen, redrawn until a key waits
      "any key slot 4: all",         // which it then takes
      guess4,
      "any key slot 4: all",  // wrong
      guess4,
      "any key slot 4: all",  // right: the Up's 0 goes on
      guess4,
      "any key slot 4: all",  // its 72, right
      guess4,
      "any key slot 4: all",              // right, the third
      "yes or no slot 4: all",            // "Would you pass it on? [Y/N]": every key answers
      "player slot 4 offers 123: 49-51",  // "Wich Player? 1,2 or 3 ": 4 ignored, 2
      guess2,                             // Esc
      "yes or no slot 2: 78 89 110 121",  // "Are you sure? [Y/N]": x ignored, n
      guess2,                             // Esc
      "yes or no slot 2: 78 89 110 121",  // Y
      look,                               // the high scores
      look};                              // the credits
  EXPECT_EQ(described(waits), expected);
  for (std::size_t i = 0; i < waits.size(); ++i)
    expectWaitAsAsked(waits[i], std::to_string(i) + " " + described(waits[i]));
  EXPECT_EQ(waits.size(), g.pc.questions.asked.size()) << "every question is followed by its wait";
}

TEST(Questions, TooFewPlayersEndOnANoticeThatLooks) {
  WatchedGame g;
  g.pc.keyboard.enter().text("ann").enter().enter().enter();
  const std::vector<Wait> waits = g.run();
  EXPECT_EQ(g.result.status, 0);
  const std::string look = "any key, looks: all", name = ": 8 13 32-255, extended dropped";
  const std::vector<std::string> expected{look,
                                          look,  // no bravik.cfg, the logo
                                          "gallery slot 1: 13 72 80",
                                          "name slot 1" + name,
                                          "gallery slot 2: 13 72 80",
                                          "name slot 2" + name,
                                          look};  // "U can't play single"
  EXPECT_EQ(described(waits), expected);
}

class TurnQuestions : public FlowTest {
 protected:
  std::vector<std::string> asked() const {
    std::vector<std::string> lines;
    for (const platform::Question& q : pc.questions.asked) lines.push_back(scripted::describe(q));
    return lines;
  }
};

// Namesakes share the turn: the questions name the first slot of the name, while the hand-on
// leaves out the last one's digit, as the game's rotation counts from the top.
TEST_F(TurnQuestions, NamesakesAreAskedAsTheirFirstSlot) {
  Game& g = gameInPlay({"Al", "Bo", "Al"}, "Al", 50);
  g.settings.menuKey = 'm';
  pc.random.draws({60, 70, 80, 10});
  pc.keyboard.text("m ");  // the status screen shows both slots
  for (int i = 0; i < 3; ++i) pc.keyboard.up().text(" ");
  pc.keyboard.text("y1").escape().text("Y");
  playGame(g);
  const std::string guess = "guess slot 1 menu 109: 27 72 80 109", go = "any key slot 1: all";
  const std::vector<std::string> expected{guess,
                                          "any key slot 1, looks: all",
                                          "any key slot 1, looks: all",
                                          go,
                                          guess,
                                          go,
                                          guess,
                                          go,
                                          guess,
                                          go,
                                          "yes or no slot 1: all",
                                          "player slot 1 offers 12: 49 50",
                                          guess,
                                          "yes or no slot 1: 78 89 110 121"};
  EXPECT_EQ(asked(), expected);
  EXPECT_EQ(g.state.turnName, "Al");
}

TEST_F(TurnQuestions, TheGuessAsksForTheSettingsMenuKey) {
  struct Case {
    std::uint8_t menuKey;
    const char* question;
  };
  const Case cases[] = {
      {171, "guess slot 2 menu 171: 27 72 80 171"},
      {'m', "guess slot 2 menu 109: 27 72 80 109"},
      {72, "guess slot 2 menu 72: 27 72 80"},  // Up and H then open the status screen
      {27, "guess slot 2 menu 27: 27 72 80"},
      {0, "guess slot 2 menu 0: 0 27 72 80"},  // so does every extended key's 0
  };
  for (const Case& c : cases) {
    pc.questions.asked.clear();
    Game& g = gameInPlay({"Ann", "Bob"}, "Bob", 50);
    g.settings.menuKey = c.menuKey;
    pc.keyboard.escape();
    readCommand(g);
    EXPECT_EQ(asked(), std::vector<std::string>{c.question});
  }
}

}  // namespace
}  // namespace bravik::flow::testing
