// Long play. A whole game of thousands of rounds with random keys (arrows, Enter, Esc then N,
// the menu key, digits, Y and other keys) while the time of day runs for more than a day and
// across midnight: after every key the game record keeps its invariants, the totals grow only
// by the drinks booked (wrapping in 16 bits), and memory stays flat. BRAVIK_SOAK=long (make
// soak) plays a hundred times longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <random>
#include <set>

#include "game_rig.h"
#include "memory_use.h"
#include "quiet_devices.h"
#include "scripted/input.h"
#include "state/play_clock.h"
#include "support/data_files.h"

namespace bravik::hardening {
namespace {

bool longSoak() {
  const char* mode = std::getenv("BRAVIK_SOAK");
  return mode != nullptr && std::string(mode) == "long";
}

class SeededRandom : public platform::Random {
 public:
  explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
  void randomize() override {}
  std::uint32_t below(std::uint32_t bound) override {
    if (bound == 99) ++rounds;
    return bound == 0 ? 0 : std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(engine_);
  }
  std::uint64_t rounds = 0;

 private:
  std::mt19937 engine_;
};

// Gives keys for ever: a scripted registration, then random keys with random pauses between
// them, then the end. Before every key it checks the game record.
class SoakKeyboard : public platform::Keyboard {
 public:
  SoakKeyboard(scripted::ScriptedClock& clock, std::uint32_t seed, std::uint64_t rounds, std::uint64_t meanPauseMs)
      : clock_(clock), engine_(seed), targetRounds_(rounds), meanPause_(meanPauseMs) {}

  void watch(flow::Game& game, const SeededRandom& random) {
    game_ = &game;
    random_ = &random;
  }

  std::uint8_t readKey() override {
    fill();
    clock_.advance(pauseLeft_);
    pauseLeft_ = 0;
    check();
    const std::uint8_t code = queue_.front();
    queue_.pop_front();
    ++keys;
    if (queue_.empty()) pauseLeft_ = nextPause();
    return code;
  }
  bool keyPressed() override {
    fill();
    return pauseLeft_ == 0;
  }
  bool waitForKey(std::uint32_t milliseconds) override {
    fill();
    const std::uint64_t step = std::min<std::uint64_t>(milliseconds, pauseLeft_);
    clock_.advance(step);
    pauseLeft_ -= step;
    return pauseLeft_ == 0;
  }

  std::uint64_t keys = 0;
  std::uint64_t checks = 0;
  std::set<std::string> namesSeen;

 private:
  void push(std::initializer_list<std::uint8_t> codes) { queue_.insert(queue_.end(), codes); }

  std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(engine_); }
  std::uint64_t nextPause() { return std::uniform_int_distribution<std::uint64_t>(0, 2 * meanPause_)(engine_); }

  void fill() {
    if (!queue_.empty()) return;
    if (!registered_) {
      registerPlayers();
    } else if (random_->rounds < targetRounds_) {
      randomKey();
    } else {
      // Esc, then Y for the question; digits in case the Esc went to another prompt.
      push({27, 'Y', '1', '2', '3', '4'});
    }
  }

  void registerPlayers() {
    registered_ = true;
    const std::uint32_t players = 2 + pick(3);
    for (std::uint32_t n = 0; n < players; ++n) {
      for (std::uint32_t moves = pick(4); moves > 0; --moves)
        push({0, pick(2) ? std::uint8_t{72} : std::uint8_t{80}});
      push({13});
      // Short names from two letters, so that namesakes happen; some longer than 8.
      for (std::uint32_t length = 1 + pick(11); length > 0; --length)
        push({pick(2) ? std::uint8_t{'a'} : std::uint8_t{'b'}});
      push({13});
    }
    if (players < 4) push({13, 13});
  }

  void randomKey() {
    switch (pick(10)) {
      case 0:
      case 1: push({0, 72}); break;
      case 2:
      case 3: push({0, 80}); break;
      case 4: push({13}); break;
      case 5: push({27, 'n'}); break;
      case 6: push({171}); break;  // the default menu key
      case 7: push({static_cast<std::uint8_t>('1' + pick(4))}); break;
      case 8: push({pick(2) ? std::uint8_t{'Y'} : std::uint8_t{'y'}}); break;
      default: {
        // Any other key: a letter (H and P act as the arrows), a control code, an extended
        // key, a CP437 character; never a lone Esc, which could end the game with a Y.
        std::uint8_t code = static_cast<std::uint8_t>(1 + pick(255));
        if (code == 27) code = 'x';
        if (pick(4) == 0) {
          // A scan code 27 would be read as Esc (raw codes are compared, kept on purpose).
          std::uint8_t scan = static_cast<std::uint8_t>(1 + pick(200));
          if (scan == 27) scan = 59;
          push({0, scan});
        } else {
          push({code});
        }
      }
    }
  }

  void check() {
    if (game_ == nullptr) return;
    const state::GameState& s = game_->state;
    if (s.clock.clockState == 0) return;  // registration: nothing is in play yet
    ++checks;
    ASSERT_GE(s.pot, 1u);
    ASSERT_GE(s.playerCount, 2u);
    ASSERT_LE(s.playerCount, 4u);
    bool registered = false;
    for (int n = 1; n <= s.playerCount; ++n) {
      const state::Player& p = s.slot(n);
      registered |= p.name == s.turnName;
      ASSERT_LE(p.name.size(), state::nameCapacity);
      namesSeen.insert(p.name);
    }
    ASSERT_TRUE(registered) << "turn holder '" << s.turnName << "'";
    for (std::size_t i = 0; i < 4; ++i) {
      const state::Player& p = s.players[i];
      ASSERT_LE(p.meterLength, 20u);
      const auto grown = static_cast<std::uint16_t>(p.total - lastTotal_[i]);
      if (grown != 0) {
        ASSERT_EQ(grown, p.thisRound) << "a total grows by the drink booked";
      }
      lastTotal_[i] = p.total;
    }
    ASSERT_LE(s.clock.minutes, 59u);
  }

  scripted::ScriptedClock& clock_;
  std::mt19937 engine_;
  std::uint64_t targetRounds_;
  std::uint64_t meanPause_;
  std::deque<std::uint8_t> queue_;
  std::uint64_t pauseLeft_ = 0;
  bool registered_ = false;
  flow::Game* game_ = nullptr;
  const SeededRandom* random_ = nullptr;
  std::array<std::uint16_t, 4> lastTotal_{};
};

struct SoakOutcome {
  scripted::RunResult result;
  std::uint64_t rounds = 0;
  std::uint64_t keys = 0;
  std::uint64_t checks = 0;
  std::uint64_t elapsedMs = 0;
  state::PlayClock clock;
  long memoryGrowth = 0;
  std::optional<state::HighScoreTable> highScores;
  bool timerGivenBack = false;
  std::uint64_t chipWrites = 0;
  bool shippedSongs = false;  // else the quiet songs, which write nothing while they play
};

SoakOutcome soak(std::uint32_t seed, std::uint64_t rounds) {
  GameRig rig;  // its files: the fixture pictures and quiet songs (shipped ones when built)
  bool shipped = false;
  for (const auto& song : test_support::shippedSongs()) {
    if (const auto bytes = test_support::shippedFile(song)) {
      rig.pc.files.put(song, std::span<const std::uint8_t>(*bytes));
      shipped = true;
    }
  }
  scripted::ScriptedClock clock;
  clock.set({22, 30, 0, 0});  // midnight comes early in the game
  // About 27 hours of play in all, whatever the number of rounds.
  const std::uint64_t meanPause = 27ull * 3600 * 1000 / (rounds * 2);
  SoakKeyboard keyboard(clock, seed, rounds, meanPause);
  SeededRandom random(seed);
  QuietTimer timer;
  QuietChip chip;
  QuietQuestions questions;
  long memoryAtStart = -1;
  // The music plays along (ticks with every number drawn), and memory is first sampled once
  // play has settled.
  struct Ticking : platform::Random {
    Ticking(SeededRandom& r, QuietTimer& t, long& start) : inner(r), timer(t), memoryAtStart(start) {}
    void randomize() override { inner.randomize(); }
    std::uint32_t below(std::uint32_t bound) override {
      timer.fire(25);
      if (bound == 99 && inner.rounds == 200) memoryAtStart = memoryInUse();
      return inner.below(bound);
    }
    SeededRandom& inner;
    QuietTimer& timer;
    long& memoryAtStart;
  } ticking(random, timer, memoryAtStart);
  platform::Machine machine{rig.pc.video,    keyboard,      clock, ticking, rig.pc.files, rig.pc.standardOutput,
                            rig.pc.programs, rig.pc.serial, timer, chip,    questions};
  platform::Console console(machine.video, machine.keyboard, machine.clock);
  flow::Game game(machine, console, std::make_unique<flow::PlayerMusic>(machine));
  keyboard.watch(game, random);

  SoakOutcome out;
  out.result = rig.pc.run([&](platform::Machine&) { flow::runProgram(game); });
  out.memoryGrowth = memoryInUse() - memoryAtStart;
  out.rounds = random.rounds;
  out.keys = keyboard.keys;
  out.checks = keyboard.checks;
  out.elapsedMs = clock.elapsed();
  out.clock = game.state.clock;
  out.timerGivenBack = timer.handler == nullptr;
  out.chipWrites = chip.writes;
  out.shippedSongs = shipped;
  if (const auto file = rig.highScoreFile()) out.highScores = state::decodeHighScores(*file);
  return out;
}

TEST(Soak, ThousandsOfRandomRoundsAcrossMidnightKeepTheGameSound) {
  const std::uint64_t rounds = longSoak() ? 1'000'000 : 5'000;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const SoakOutcome out = soak(seed, rounds);
    EXPECT_EQ(out.result.status, 0) << out.result.report;
    EXPECT_EQ(out.result.report, "");
    EXPECT_GE(out.rounds, rounds);
    EXPECT_GT(out.checks, rounds);
    EXPECT_GT(out.elapsedMs, scripted::ScriptedClock::day) << "the game ran for more than a day";
    EXPECT_EQ(out.clock.clockState, 2) << "midnight was crossed";
    EXPECT_LT(out.memoryGrowth, 256 * 1024) << "memory stays flat";
    EXPECT_TRUE(out.timerGivenBack);
    EXPECT_GT(out.chipWrites, out.shippedSongs ? out.rounds : 0) << "the music played along";
    ASSERT_TRUE(out.highScores.has_value());
    EXPECT_TRUE(std::is_sorted(out.highScores->scores.begin(), out.highScores->scores.end(), std::greater<>()));
    EXPECT_GT(out.highScores->scores[0], 9) << "the long game's biggest drink entered the list";
  }
}

}  // namespace
}  // namespace bravik::hardening
